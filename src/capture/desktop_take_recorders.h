#pragma once

// The recorders and trackers of the desktop session behind TakeRecorders:
// the screen, audio, webcam and input-event recorders, the cursor and window
// trackers, and the desktop's answers about displays, windows and the
// pointer. Made on the main thread; lives as long as the controller.

#include <memory>

#include "capture/audio_recorder.h"
#include "capture/cursor_tracker.h"
#include "capture/input_event_recorder.h"
#include "capture/screen_recorder.h"
#include "capture/take_recorders.h"
#include "capture/webcam_recorder.h"
#include "capture/window_tracker.h"

namespace brimlet {

class DesktopTakeRecorders final : public TakeRecorders {
 public:
  // The sound server (PulseAudio when null) and the cameras (none when
  // null).
  explicit DesktopTakeRecorders(std::shared_ptr<platform::AudioServer> sound = nullptr,
                                std::shared_ptr<platform::CameraSystem> cameras = nullptr);
  ~DesktopTakeRecorders() override;

  void setPauseClock(std::shared_ptr<PauseClock> clock) override;

  bool screenCaptureAllowed() override;
  std::optional<Rect> windowBounds(std::uint32_t windowID) override;
  std::optional<Rect> displayBounds(std::uint32_t displayID) override;
  Point mouseLocation() override;

  void startWebcam(const std::optional<std::string>& cameraID,
                   const std::filesystem::path& output) override;
  WebcamStopped stopWebcam() override;
  std::optional<double> webcamStartSoFar() const override;

  void startInput(std::function<void(const InputEvent&)> sink) override;
  void stopInput() override;
  void appendEvent(InputEvent event) override;
  std::size_t eventCount() const override;
  std::optional<double> inputLostAt() const override;

  void startCursorTracker(std::function<void(std::int64_t)> onChange, double interval) override;
  void stopCursorTracker() override;
  std::vector<CursorImageInfo> cursors() const override;
  std::map<std::int64_t, std::string> cursorImages() const override;
  void startWindowTracker(std::uint32_t windowID, std::function<void(const Rect&)> onChange,
                          double interval) override;
  void stopWindowTracker() override;
  void forgetTrackedState() override;

  void startAudio(const platform::ContentFilter& filter, bool systemAudio,
                  const std::optional<std::string>& microphoneID,
                  const RecordingBundle& bundle) override;
  AudioStopped stopAudio() override;
  std::vector<RecordedAudio> audioStartsSoFar() const override;

  void setOnUnexpectedStop(std::function<void(const platform::CaptureError&)> handler) override;
  void startScreen(const platform::ContentFilter& filter, const std::filesystem::path& output,
                   int width, int height, int frameRate) override;
  ScreenStopped stopScreen() override;
  std::optional<double> screenFirstFrameTime() const override;

  std::optional<double> movieDuration(const std::filesystem::path& movie) override;

 private:
  ScreenRecorder screen_;
  AudioRecorder audio_;
  WebcamRecorder webcam_;
  InputEventRecorder input_;
  CursorTracker cursorTracker_;
  WindowTracker windowTracker_;
};

}  // namespace brimlet
