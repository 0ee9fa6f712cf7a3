#pragma once

// Recording folders with generated videos and tones for the preview tests, and a wait that
// spins the main thread's event loop.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <optional>
#include <vector>

#include "model/recording_bundle.h"
#include "platform/atomic_file.h"
#include "sound_tools.h"
#include "support/event_loop_wait.h"
#include "tools/recording_fixture.h"

namespace brimlet::editor_testing {

// Runs the event loop until `done` holds; false after `seconds`.
inline bool waitUntil(const std::function<bool()>& done, double seconds = 20) {
  return testing::runEventLoopUntil(done, seconds);
}

// A take with a screen video and, when asked, a webcam video and a system sound tone; meta.json
// says `duration` (the screen video's own length when none).
struct PreviewTake {
  fixtures::FixtureVideo screen{160, 90, 10, 100};
  std::optional<fixtures::FixtureVideo> webcam;
  double webcamOffset = 0;
  std::optional<testing::Tone> systemSound;
  std::optional<double> duration;
  std::vector<double> clickTimes;
};

inline RecordingBundle writePreviewTake(const std::filesystem::path& folder,
                                        const PreviewTake& take) {
  fixtures::FixtureRecording recording;
  recording.screen = take.screen;
  recording.webcam = take.webcam;
  recording.webcamOffset = take.webcamOffset;
  recording.clickTimes = take.clickTimes;
  RecordingBundle bundle = fixtures::writeFixtureRecording(folder, recording);
  if (take.duration || take.systemSound) {
    auto meta = decodeRecordingJson<RecordingMeta>(platform::readFile(bundle.metaFile()));
    if (take.duration) meta.duration = *take.duration;
    if (take.systemSound) {
      testing::writeToneCaf(bundle.audioFile(AudioTrack::Kind::system), *take.systemSound);
      meta.audio = std::vector<AudioTrack>{AudioTrack{AudioTrack::Kind::system, 0}};
    }
    platform::writeFileAtomically(bundle.metaFile(), encodeRecordingJson(meta));
  }
  return bundle;
}

}  // namespace brimlet::editor_testing
