#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "editor/preview_player.h"
#include "editor/render_plan_box.h"
#include "export/audio_mixer.h"
#include "media/audio_mix.h"
#include "media/composition.h"
#include "model/recording_bundle.h"
#include "model/recording_edit.h"
#include "model/time_map.h"

namespace brimlet {

// What the compositor is told about every frame of a preview. Set once when the preview is built.
struct PreviewInstruction {
  // The frames run from composition time 0 for this many seconds.
  double duration = 0;
  // The compositor is asked for every frame, even where no source changes.
  bool containsTweening = true;
  // The screen track, then the webcam track when there is one.
  std::vector<std::int32_t> requiredSourceTrackIDs;
  std::shared_ptr<RenderPlanBox> box;
  std::int32_t screenTrackID = 0;
  std::optional<std::int32_t> webcamTrackID;
  // The cuts and speed-ups applied to the composition: turns a frame's composition time back into
  // source time.
  TimeMap timeMap;
};

// The media of one recording's preview: the screen video (its last picture held to the take's
// length), the webcam video at its offset and the sound tracks of the mixer, all cut and rescaled
// by the edit's time map, so that composition time is output time. Plain values, built once and
// then only read.
struct PreviewComposition {
  // The screen and webcam tracks; a segment's source range is in ticks of the video file's time.
  media::Composition video;
  // The mixer's tracks (sound files and clicks).
  media::Composition audio;
  PreviewInstruction instruction;
  // None when the recording has neither sound files nor clicks.
  std::optional<AudioMixer> mixer;
  // The mix of `mixer` for the edit the preview was built for.
  std::optional<media::AudioMix> audioMix;
  PreviewVideoComposition videoComposition;
  std::filesystem::path screenFile;
  std::filesystem::path webcamFile;

  // The longest track, in seconds.
  double duration() const { return instruction.duration; }
  const media::CompositionTrack& screenTrack() const;
  const media::CompositionTrack* webcamTrack() const;

  // Builds the preview of the recording for `edit` (edit.json is not read): the render plan,
  // without high-quality scaling, goes into a new box. Blocks; any thread. Throws the render
  // plan's errors, MediaError for unreadable files, ExportError::noVideoTrack ("The recording has
  // no video track.") when recording.mov has no video, and the mixer's errors.
  static PreviewComposition make(const RecordingBundle& bundle, const RecordingEdit& edit);
  // The same from a plan already built.
  static PreviewComposition make(const RecordingBundle& bundle,
                                 std::shared_ptr<const RenderPlan> plan);
};

// Places webcam.mov on `composition` for a take of `duration` seconds when meta.json has a webcam
// at `offset`: the part of the webcam that lies inside the take, at its place. None without an
// offset, without a video track in the file, or when the webcam lies outside the take. Throws
// MediaError when the file cannot be read.
std::optional<std::int32_t> addWebcamTrack(std::optional<double> offset,
                                           const std::filesystem::path& webcamFile,
                                           media::Composition& composition, double duration);

// Where composition time `seconds` falls in a video track's file, in seconds of the file; none
// outside the track or in an empty stretch. A time at or after the track's end is its last
// moment.
std::optional<double> videoSourceTime(const media::CompositionTrack& track, double seconds);

}  // namespace brimlet
