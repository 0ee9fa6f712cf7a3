#include "capture/desktop_take_recorders.h"

#include <cmath>

#include "capture/display_bounds.h"
#include "media/video_decoder.h"
#include "platform/shareable_content.h"
#include "platform/v4l2/v4l2_camera.h"
#include "platform/window_geometry.h"

namespace brimlet {

DesktopTakeRecorders::DesktopTakeRecorders(std::shared_ptr<platform::AudioServer> sound,
                                           std::shared_ptr<platform::CameraSystem> cameras)
    : audio_(sound ? std::move(sound) : platform::makePulseAudioServer()),
      webcam_(cameras ? std::move(cameras) : platform::makeV4l2CameraSystem()) {}
DesktopTakeRecorders::~DesktopTakeRecorders() = default;

void DesktopTakeRecorders::setPauseClock(std::shared_ptr<PauseClock> clock) {
  screen_.setPauseClock(clock);
  audio_.setPauseClock(clock);
  webcam_.setPauseClock(clock);
  input_.setPauseClock(clock);
}

bool DesktopTakeRecorders::screenCaptureAllowed() {
  // No consent is asked on this desktop: capture is allowed where a display
  // server answers.
  return platform::shareableContent().has_value();
}

std::optional<Rect> DesktopTakeRecorders::windowBounds(std::uint32_t windowID) {
  return recordedWindowBounds(windowID);
}

std::optional<Rect> DesktopTakeRecorders::displayBounds(std::uint32_t displayID) {
  return activeDisplayBounds(displayID);
}

Point DesktopTakeRecorders::mouseLocation() {
  const std::optional<QPoint> at = platform::pointerPosition();
  if (!at) return {};
  return {static_cast<double>(at->x()), static_cast<double>(at->y())};
}

void DesktopTakeRecorders::startWebcam(const std::optional<std::string>& cameraID,
                                       const std::filesystem::path& output) {
  webcam_.start(cameraID, output);
}

TakeRecorders::WebcamStopped DesktopTakeRecorders::stopWebcam() { return webcam_.stop(); }

std::optional<double> DesktopTakeRecorders::webcamStartSoFar() const {
  return webcam_.startSoFar();
}

void DesktopTakeRecorders::startInput(std::function<void(const InputEvent&)> sink) {
  input_.start(std::move(sink));
}

void DesktopTakeRecorders::stopInput() { input_.stop(); }

std::optional<double> DesktopTakeRecorders::inputLostAt() const { return input_.lostAt(); }

void DesktopTakeRecorders::appendEvent(InputEvent event) { input_.append(std::move(event)); }

std::size_t DesktopTakeRecorders::eventCount() const { return input_.eventCount(); }

void DesktopTakeRecorders::startCursorTracker(std::function<void(std::int64_t)> onChange,
                                              double interval) {
  cursorTracker_.start(std::move(onChange), interval);
}

void DesktopTakeRecorders::stopCursorTracker() { cursorTracker_.stop(); }

std::vector<CursorImageInfo> DesktopTakeRecorders::cursors() const {
  return cursorTracker_.cursors();
}

std::map<std::int64_t, std::string> DesktopTakeRecorders::cursorImages() const {
  return cursorTracker_.images();
}

void DesktopTakeRecorders::startWindowTracker(std::uint32_t windowID,
                                              std::function<void(const Rect&)> onChange,
                                              double interval) {
  windowTracker_.start(windowID, std::move(onChange), interval);
}

void DesktopTakeRecorders::stopWindowTracker() { windowTracker_.stop(); }

void DesktopTakeRecorders::forgetTrackedState() {
  cursorTracker_.forgetLastCursor();
  windowTracker_.forgetLastFrame();
}

void DesktopTakeRecorders::startAudio(const platform::ContentFilter&, bool systemAudio,
                                      const std::optional<std::string>& microphoneID,
                                      const RecordingBundle& bundle) {
  // The system's sound is the default output's, whatever the picture shows.
  audio_.start(systemAudio, microphoneID, bundle);
}

TakeRecorders::AudioStopped DesktopTakeRecorders::stopAudio() { return audio_.stop(); }

std::vector<TakeRecorders::RecordedAudio> DesktopTakeRecorders::audioStartsSoFar() const {
  return audio_.startsSoFar();
}

void DesktopTakeRecorders::setOnUnexpectedStop(
    std::function<void(const platform::CaptureError&)> handler) {
  screen_.setOnUnexpectedStop(std::move(handler));
}

void DesktopTakeRecorders::startScreen(const platform::ContentFilter& filter,
                                       const std::filesystem::path& output, int width, int height,
                                       int frameRate) {
  screen_.start(filter, output, width, height, frameRate);
}

TakeRecorders::ScreenStopped DesktopTakeRecorders::stopScreen() { return screen_.stop(); }

std::optional<double> DesktopTakeRecorders::screenFirstFrameTime() const {
  return screen_.firstFrameHostTime();
}

std::optional<double> DesktopTakeRecorders::movieDuration(const std::filesystem::path& movie) {
  try {
    const auto decoder = media::VideoDecoder::open(movie);
    if (!decoder || !std::isfinite(decoder->end())) return std::nullopt;
    return decoder->end();
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace brimlet
