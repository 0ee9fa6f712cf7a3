#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "media/audio_mix.h"
#include "media/composition.h"
#include "model/recording_bundle.h"
#include "model/recording_edit.h"
#include "model/recording_meta.h"
#include "model/time_map.h"
#include "model/volume_envelope.h"

namespace brimlet {

// The sound of an edited take on a composition: one track per recorded
// sound file and one click track, laid out on the source timeline cut to
// [start, end] with composition time 0 at `start` (make), and volume curves
// for them on the output timeline (makeAudioMix). The caller applies the
// time map to the composition after make (applyToComposition). A plain
// value; the export builds one per export, the editor one per window.
struct AudioMixer {
  using Envelope = std::vector<VolumePoint>;
  // A muted stretch (start, end) in source seconds.
  using Range = std::pair<double, double>;

  static constexpr double muteRamp = 0.03;

  // The track of each recorded kind whose file reached into the range.
  std::map<AudioTrack::Kind, std::int32_t> trackIDs;
  // Absent when no click was placed.
  std::optional<std::int32_t> clickTrackID;
  double rangeStart = 0;

  bool operator==(const AudioMixer&) const = default;

  // Adds the tracks to `composition`. The click file comes from
  // `clickSound` (clickSoundFile by default) and is asked for only when a
  // click lies in the range. Blocks while files are probed; any thread.
  // Throws MediaError for a missing or unreadable sound file and what
  // `clickSound` throws; tracks added before the failure stay in the
  // composition, which the caller then drops.
  static AudioMixer make(const std::vector<AudioTrack>& tracks,
                         const std::vector<double>& clickTimes, const RecordingBundle& bundle,
                         media::Composition& composition, double start, double end,
                         const std::function<std::filesystem::path()>& clickSound = {});

  // The volume curves of `edit` for this mixer's tracks; `duration` is the
  // recording's duration. Never fails; may be called any number of times.
  media::AudioMix makeAudioMix(const RecordingEdit& edit, double duration) const;

  // One input parameters per entry of trackIDs.
  std::vector<media::AudioMixInputParameters> trackParameters(const RecordingEdit& edit,
                                                              const std::vector<Range>& muted,
                                                              const TimeMap& map, double duration,
                                                              double outputStart) const;
  // The envelope silenced over each range, with linear ramps of `ramp`
  // seconds before and after it.
  static Envelope muteRanges(const Envelope& envelope, const std::vector<Range>& ranges,
                             double ramp);
  // Rebased so that `start` becomes time 0.
  static Envelope shiftEnvelope(const Envelope& envelope, double start);
  static void applyEnvelope(const Envelope& envelope, media::AudioMixInputParameters& parameters);
};

}  // namespace brimlet
