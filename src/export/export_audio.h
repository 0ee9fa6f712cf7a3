#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "media/aac_audio_input.h"
#include "media/asset_writer.h"
#include "media/audio_sample_buffer.h"
#include "media/composition_reader.h"
#include "model/recording_bundle.h"
#include "model/recording_edit.h"
#include "model/recording_meta.h"

namespace brimlet {

class RenderPlan;

// What the sound of one export is made from.
struct ExportAudioSource {
  // The plan's recording, edit, clicks, kept range and format's demand.
  static ExportAudioSource fromPlan(const RenderPlan& plan);

  RecordingMeta meta;
  RecordingEdit edit;
  // The times of all the take's clicks, in source seconds.
  std::vector<double> clickTimes;
  // The kept source range.
  TrimRange trimRange;
  // The output format demands an audio track even for a silent take.
  bool alwaysHasAudioTrack = false;
};

// The sound source of one MP4 export: the mixed sound of the trimmed, edited
// take on the output timeline as 48 kHz stereo float (reader), or silence of
// the output's length when the take has no sound but the format demands a
// track (makeSilence). Used by one export task only.
class ExportAudio {
 public:
  static constexpr std::int64_t silenceBufferFrames = 4096;

  // None when the take has no sound and the format demands no track.
  // Throws MediaError for a missing or unreadable sound file, what
  // `clickSound` (clickSoundFile by default) throws, and
  // ExportError::cannotStart when reading does not start.
  static std::unique_ptr<ExportAudio> make(
      const ExportAudioSource& source, const RecordingBundle& bundle,
      const std::function<std::filesystem::path()>& clickSound = {});
  // The sound of the export of `plan`.
  static std::unique_ptr<ExportAudio> make(const RenderPlan& plan, const RecordingBundle& bundle);

  // The mixed sound; null when silence is made instead.
  media::CompositionReader* reader() { return reader_.get(); }

  // The next silent buffer of at most silenceBufferFrames frames, stamped
  // at its output position; none when no silence is left.
  std::optional<media::AudioSampleBuffer> makeSilence();

  std::int64_t silenceLeft() const { return silenceLeft_; }
  std::int64_t silencePosition() const { return silencePosition_; }

  // Silence of `frames` frames; for the exporter's tests and the make above.
  static std::unique_ptr<ExportAudio> silence(std::int64_t frames);

 private:
  ExportAudio() = default;

  std::unique_ptr<media::CompositionReader> reader_;
  std::int64_t silenceLeft_ = 0;
  std::int64_t silencePosition_ = 0;
};

// Appends the export's sound to the writer's audio input `slot` while the
// input is ready; when the sound is over, marks the input finished and
// empties the slot. Does nothing without sound or with an empty slot.
// Throws ExportError::failed when the sound cannot be read or appended.
// Called between video frames, so that the file interleaves the two.
void pumpAudio(ExportAudio* audio, media::AssetWriterAudioInput*& slot,
               const media::AssetWriter& writer);

}  // namespace brimlet
