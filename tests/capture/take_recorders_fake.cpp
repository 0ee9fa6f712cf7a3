#include "take_recorders_fake.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/temp_dir.h"

namespace brimlet::testing {

std::vector<std::string> FakeTakeRecorders::takeCalls() {
  const std::scoped_lock guard(lock);
  return std::exchange(calls, {});
}

bool FakeTakeRecorders::called(const std::string& name) const {
  const std::scoped_lock guard(lock);
  return std::find(calls.begin(), calls.end(), name) != calls.end();
}

void FakeTakeRecorders::log(const std::string& name) {
  const std::scoped_lock guard(lock);
  calls.push_back(name);
}

void FakeTakeRecorders::failIf(const std::string& name) {
  bool fails = false;
  {
    const std::scoped_lock guard(lock);
    fails = failing.contains(name);
  }
  if (fails) throw std::runtime_error(name + " failed");
}

void FakeTakeRecorders::endCaptureIf(const std::string& step) {
  std::function<void(const platform::CaptureError&)> handler;
  {
    const std::scoped_lock guard(lock);
    if (endCaptureDuring != step) return;
    handler = unexpectedStop;
  }
  if (handler) {
    handler(platform::CaptureError(platform::CaptureError::Case::failed,
                                   platform::CaptureError::Step::other,
                                   "The capture ended during " + step + "."));
  }
}

void FakeTakeRecorders::setPauseClock(std::shared_ptr<PauseClock> shared) {
  clock = std::move(shared);
}

bool FakeTakeRecorders::screenCaptureAllowed() {
  const std::scoped_lock guard(lock);
  return !failing.contains("capture");
}

std::optional<Rect> FakeTakeRecorders::windowBounds(std::uint32_t) {
  log("windowBounds");
  const std::scoped_lock guard(lock);
  return window;
}

std::optional<Rect> FakeTakeRecorders::displayBounds(std::uint32_t) {
  log("displayBounds");
  const std::scoped_lock guard(lock);
  return display;
}

void FakeTakeRecorders::startWebcam(const std::optional<std::string>& cameraID,
                                    const std::filesystem::path& output) {
  log("startWebcam");
  endCaptureIf("startWebcam");
  failIf("startWebcam");
  if (cameraID) writeFile(output, "webcam");
}

TakeRecorders::WebcamStopped FakeTakeRecorders::stopWebcam() {
  log("stopWebcam");
  const std::scoped_lock guard(lock);
  WebcamStopped stopped{webcamStart, nullptr};
  if (failing.contains("stopWebcam")) {
    stopped.problem = std::make_exception_ptr(std::runtime_error("the camera went away"));
  }
  return stopped;
}

std::optional<double> FakeTakeRecorders::webcamStartSoFar() const {
  const std::scoped_lock guard(lock);
  return webcamStart;
}

void FakeTakeRecorders::startInput(std::function<void(const InputEvent&)> eventSink) {
  log("startInput");
  endCaptureIf("startInput");
  failIf("startInput");
  const std::scoped_lock guard(lock);
  sink = std::move(eventSink);
}

void FakeTakeRecorders::stopInput() {
  log("stopInput");
  const std::scoped_lock guard(lock);
  // What the take recorded reaches the sink by the stop at the latest.
  if (sink) {
    for (const InputEvent& event : events) sink(event);
  }
  sink = nullptr;
}

void FakeTakeRecorders::appendEvent(InputEvent event) {
  const std::scoped_lock guard(lock);
  if (sink) sink(event);
  appended.push_back(std::move(event));
}

std::optional<double> FakeTakeRecorders::inputLostAt() const {
  const std::scoped_lock guard(lock);
  return inputLost;
}

std::vector<TakeRecorders::RecordedAudio> FakeTakeRecorders::audioStartsSoFar() const {
  const std::scoped_lock guard(lock);
  return audio;
}

std::size_t FakeTakeRecorders::eventCount() const {
  const std::scoped_lock guard(lock);
  return events.size() + appended.size();
}

void FakeTakeRecorders::startCursorTracker(std::function<void(std::int64_t)> onChange, double) {
  log("startCursorTracker");
  onCursorChange = std::move(onChange);
}
void FakeTakeRecorders::stopCursorTracker() { log("stopCursorTracker"); }

std::vector<CursorImageInfo> FakeTakeRecorders::cursors() const {
  const std::scoped_lock guard(lock);
  return cursorList;
}

std::map<std::int64_t, std::string> FakeTakeRecorders::cursorImages() const {
  const std::scoped_lock guard(lock);
  return images;
}

void FakeTakeRecorders::startWindowTracker(std::uint32_t, std::function<void(const Rect&)>,
                                           double) {
  log("startWindowTracker");
}
void FakeTakeRecorders::stopWindowTracker() { log("stopWindowTracker"); }
void FakeTakeRecorders::forgetTrackedState() { log("forgetTrackedState"); }

void FakeTakeRecorders::startAudio(const platform::ContentFilter&, bool,
                                   const std::optional<std::string>&, const RecordingBundle&) {
  log("startAudio");
  endCaptureIf("startAudio");
  failIf("startAudio");
}

TakeRecorders::AudioStopped FakeTakeRecorders::stopAudio() {
  log("stopAudio");
  const std::scoped_lock guard(lock);
  AudioStopped stopped{audio, nullptr};
  if (failing.contains("stopAudio")) {
    stopped.error = std::make_exception_ptr(std::runtime_error("the sound server went away"));
  }
  return stopped;
}

void FakeTakeRecorders::setOnUnexpectedStop(
    std::function<void(const platform::CaptureError&)> handler) {
  log("setOnUnexpectedStop");
  const std::scoped_lock guard(lock);
  unexpectedStop = std::move(handler);
}

void FakeTakeRecorders::startScreen(const platform::ContentFilter&,
                                    const std::filesystem::path& output, int width, int height,
                                    int) {
  log("startScreen");
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (holdScreenStart && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  failIf("startScreen");
  std::function<void(const std::filesystem::path&)> movie;
  {
    const std::scoped_lock guard(lock);
    screenWidth = width;
    screenHeight = height;
    movie = makeMovie;
  }
  if (movie) {
    movie(output);
  } else {
    writeFile(output, "movie");
  }
  endCaptureIf("startScreen");
}

TakeRecorders::ScreenStopped FakeTakeRecorders::stopScreen() {
  log("stopScreen");
  failIf("stopScreen");
  const std::scoped_lock guard(lock);
  return screen;
}

std::optional<double> FakeTakeRecorders::screenFirstFrameTime() const {
  const std::scoped_lock guard(lock);
  return firstFrameSoFar;
}

std::optional<double> FakeTakeRecorders::movieDuration(const std::filesystem::path&) {
  log("movieDuration");
  const std::scoped_lock guard(lock);
  return duration;
}

}  // namespace brimlet::testing
