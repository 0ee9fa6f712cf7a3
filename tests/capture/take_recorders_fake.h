#pragma once

// TakeRecorders for the controller's tests: every call is logged by name in
// the order it came, any step can be made to fail, and what the stops hand
// back is set by the test.

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "capture/take_recorders.h"

namespace brimlet::testing {

class FakeTakeRecorders final : public TakeRecorders {
 public:
  // Guarded by lock: what the blocking calls (on worker threads) read and
  // write.
  mutable std::mutex lock;
  std::vector<std::string> calls;
  // Names of the calls that throw (a start step) or report an error (a
  // stop): "startWebcam", "startInput", "startAudio", "startScreen",
  // "stopScreen", "stopAudio", "stopWebcam", "capture" (no permission).
  std::set<std::string> failing;
  std::optional<Rect> window = Rect{10, 20, 755.5, 400.25};
  std::optional<Rect> display = Rect{0, 0, 1440, 900};
  // What the stops hand out.
  ScreenStopped screen{100.0, 3.0};
  std::optional<double> firstFrameSoFar;
  std::vector<RecordedAudio> audio;
  std::optional<double> webcamStart;
  // Recorded during the take: they reach the input sink at the stop.
  std::vector<InputEvent> events;
  std::function<void(const InputEvent&)> sink;
  std::optional<double> inputLost;
  std::optional<double> duration = 3.25;
  std::vector<CursorImageInfo> cursorList;
  std::map<std::int64_t, std::string> images;
  // The capture ends by itself (through the unexpected-stop handler) during
  // this step of the start: "startWebcam", "startInput", "startAudio",
  // "startScreen".
  std::string endCaptureDuring;
  // Writes recording.mov at the screen's start; default: a few bytes.
  std::function<void(const std::filesystem::path&)> makeMovie;
  // Starts of the screen capture wait while this is set.
  std::atomic<bool> holdScreenStart = false;
  std::shared_ptr<PauseClock> clock;
  std::function<void(const platform::CaptureError&)> unexpectedStop;
  int screenWidth = 0;
  int screenHeight = 0;
  std::vector<InputEvent> appended;
  // The cursor tracker's report of a change, while it runs.
  std::function<void(std::int64_t)> onCursorChange;

  std::vector<std::string> takeCalls();
  bool called(const std::string& name) const;

  void setPauseClock(std::shared_ptr<PauseClock> shared) override;
  bool screenCaptureAllowed() override;
  std::optional<Rect> windowBounds(std::uint32_t) override;
  std::optional<Rect> displayBounds(std::uint32_t) override;
  Point mouseLocation() override { return {5, 6}; }
  void startWebcam(const std::optional<std::string>& cameraID,
                   const std::filesystem::path& output) override;
  WebcamStopped stopWebcam() override;
  std::optional<double> webcamStartSoFar() const override;
  void startInput(std::function<void(const InputEvent&)> eventSink) override;
  void stopInput() override;
  void appendEvent(InputEvent event) override;
  std::size_t eventCount() const override;
  std::optional<double> inputLostAt() const override;
  void startCursorTracker(std::function<void(std::int64_t)>, double) override;
  void stopCursorTracker() override;
  std::vector<CursorImageInfo> cursors() const override;
  std::map<std::int64_t, std::string> cursorImages() const override;
  void startWindowTracker(std::uint32_t, std::function<void(const Rect&)>, double) override;
  void stopWindowTracker() override;
  void forgetTrackedState() override;
  void startAudio(const platform::ContentFilter&, bool, const std::optional<std::string>&,
                  const RecordingBundle&) override;
  AudioStopped stopAudio() override;
  std::vector<RecordedAudio> audioStartsSoFar() const override;
  void setOnUnexpectedStop(std::function<void(const platform::CaptureError&)> handler) override;
  void startScreen(const platform::ContentFilter&, const std::filesystem::path& output, int width,
                   int height, int frameRate) override;
  ScreenStopped stopScreen() override;
  std::optional<double> screenFirstFrameTime() const override;
  std::optional<double> movieDuration(const std::filesystem::path&) override;

 private:
  void log(const std::string& name);
  // Throws a step's error when it is failing.
  void failIf(const std::string& name);
  void endCaptureIf(const std::string& step);
};

}  // namespace brimlet::testing
