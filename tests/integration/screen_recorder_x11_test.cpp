// The screen recorder on the X server of $DISPLAY, into real files that
// ffprobe reads back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "capture/pause_clock.h"
#include "capture/recording_error.h"
#include "capture/screen_recorder.h"
#include "platform/host_clock.h"
#include "support/temp_dir.h"
#include "tools/screen_fixture.h"

namespace brimlet {
namespace {

using brimlet::testing::TempDir;
using fixtures::TestWindow;

void sleepFor(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  pclose(pipe);
  return output;
}

nlohmann::json probe(const std::filesystem::path& file, const std::string& extra = "") {
  const std::string text = run("ffprobe -v error -of json -show_format -show_streams " + extra +
                               " '" + file.string() + "'");
  nlohmann::json report = nlohmann::json::parse(text, nullptr, false);
  EXPECT_FALSE(report.is_discarded()) << text;
  return report;
}

double number(const nlohmann::json& value) {
  return value.is_string() ? std::stod(value.get<std::string>()) : value.get<double>();
}

// Frames that decode, counted by ffmpeg itself, with the time of the last.
struct Decoded {
  int frames = 0;
  double lastTime = 0;
  std::vector<double> times;
};
Decoded decode(const std::filesystem::path& file) {
  const std::string text =
      run("ffprobe -v error -of json -select_streams v -show_entries frame=pts_time '" +
          file.string() + "'");
  Decoded decoded;
  nlohmann::json report = nlohmann::json::parse(text, nullptr, false);
  if (report.is_discarded()) return decoded;
  for (const auto& frame : report["frames"]) {
    ++decoded.frames;
    decoded.times.push_back(number(frame["pts_time"]));
    decoded.lastTime = std::max(decoded.lastTime, decoded.times.back());
  }
  return decoded;
}

platform::ContentFilter displayFilter() {
  platform::ContentFilter filter;
  filter.style = platform::ContentFilter::Style::display;
  filter.displayID = fixtures::firstDisplay().id;
  return filter;
}

platform::ContentFilter windowFilter(const TestWindow& window) {
  platform::ContentFilter filter;
  filter.style = platform::ContentFilter::Style::window;
  filter.windowID = window.id();
  return filter;
}

class ScreenRecorderX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    recorder.setPauseClock(clock);
  }

  std::shared_ptr<PauseClock> clock = std::make_shared<PauseClock>();
  ScreenRecorder recorder;
  TempDir dir;
};

TEST_F(ScreenRecorderX11, ATakeOfTheDisplayIsH264AtItsSizeWithSeekableKeyframes) {
  EXPECT_EQ(recorder.stop().duration, 0);
  const fixtures::TestDisplay display = fixtures::firstDisplay();
  ASSERT_NE(display.id, 0u);
  TestWindow window(320, 240);
  window.startAnimating();
  const auto file = dir / "recording.mov";
  recorder.start(displayFilter(), file, display.width, display.height, 60);
  sleepFor(3);
  const ScreenRecorder::Stopped stopped = recorder.stop();
  window.stopAnimating();
  EXPECT_NEAR(stopped.duration, 3.0, 0.1);
  ASSERT_TRUE(stopped.firstFrameTime);
  // However loaded the machine, the changing window keeps frames coming.
  EXPECT_GT(recorder.counters().appended, 30);

  const nlohmann::json report = probe(file, "-show_entries packet=pts,flags");
  ASSERT_EQ(report["streams"].size(), 1u);
  const nlohmann::json& stream = report["streams"][0];
  EXPECT_EQ(stream["codec_name"], "h264");
  EXPECT_EQ(stream["width"], display.width);
  EXPECT_EQ(stream["height"], display.height);
  EXPECT_EQ(stream["time_base"], "1/600");
  EXPECT_EQ(stream["color_primaries"], "bt709");
  EXPECT_EQ(stream["color_transfer"], "bt709");
  EXPECT_EQ(stream["color_space"], "bt709");
  EXPECT_EQ(stream["pix_fmt"], "yuv420p");
  EXPECT_NEAR(number(stream["duration"]), 3.0, 0.1);
  // Within a tick, as ffprobe prints it: to the microsecond.
  EXPECT_NEAR(number(stream["duration"]), stopped.duration, 1.0 / 600 + 1e-6);
  // The editor seeks in this file: no frame lies a second or more after the
  // keyframe it decodes from.
  std::int64_t lastKey = -1;
  std::int64_t farthest = 0;
  int keys = 0;
  for (const auto& packet : report["packets"]) {
    const std::int64_t pts = packet["pts"].get<std::int64_t>();
    if (packet["flags"].get<std::string>().find('K') != std::string::npos) {
      lastKey = pts;
      ++keys;
    }
    ASSERT_GE(lastKey, 0) << "the first frame is no keyframe";
    farthest = std::max(farthest, pts - lastKey);
  }
  EXPECT_LT(farthest, 600) << "ticks of 1/600 s after a keyframe";
  EXPECT_GE(keys, 2);
}

TEST_F(ScreenRecorderX11, AStillWindowLastsUntilTheStop) {
  TestWindow window(320, 240);
  window.startAnimating();
  const auto file = dir / "recording.mov";
  recorder.start(windowFilter(window), file, 320, 240, 60);
  sleepFor(1);
  window.stopAnimating();
  const double lastChange = platform::hostTimeSeconds();
  sleepFor(2);
  const double stopAt = platform::hostTimeSeconds();
  const ScreenRecorder::Stopped stopped = recorder.stop();
  ASSERT_TRUE(stopped.firstFrameTime);
  EXPECT_NEAR(stopped.duration, stopAt - *stopped.firstFrameTime, 0.05);
  EXPECT_NEAR(stopped.duration, 3.0, 0.2);
  const nlohmann::json report = probe(file);
  EXPECT_EQ(report["streams"][0]["width"], 320);
  EXPECT_NEAR(number(report["streams"][0]["duration"]), stopped.duration, 1.0 / 600 + 1e-9);
  // The frame is held for the rest of the take: no steady stream of frames
  // after the last change (2 s of them would be about 120), only the held
  // picture again every half second. A loaded machine may still take the
  // last few changes late, when the capture thread gets to their damage or
  // a picture comes back from the encoder.
  const Decoded decoded = decode(file);
  const double changedAt = lastChange - *stopped.firstFrameTime;
  const auto later = std::count_if(decoded.times.begin(), decoded.times.end(),
                                   [&](double t) { return t > changedAt + 0.02; });
  EXPECT_LT(later, 10 + 4) << "frames after the last change, the last at " << decoded.lastTime;
  EXPECT_GT(decoded.lastTime, changedAt + 1.0);
  EXPECT_GT(recorder.counters().idle, 20);
  EXPECT_GE(recorder.counters().repeated, 1);
}

TEST_F(ScreenRecorderX11, APauseOfOneSecondInAThreeSecondTakeLeavesTwo) {
  TestWindow window(320, 240);
  window.startAnimating();
  const auto file = dir / "recording.mov";
  recorder.start(windowFilter(window), file, 320, 240, 60);
  sleepFor(1);
  clock->pause(platform::hostTimeSeconds());
  sleepFor(1);
  clock->resume(platform::hostTimeSeconds());
  sleepFor(1);
  const ScreenRecorder::Stopped stopped = recorder.stop();
  EXPECT_NEAR(stopped.duration, 2.0, 0.1);
  EXPECT_NEAR(number(probe(file)["streams"][0]["duration"]), 2.0, 0.1);
  EXPECT_GT(recorder.counters().paused, 5);
}

TEST_F(ScreenRecorderX11, AWindowThatShowsNothingGivesNoFramesAndNoFile) {
  TestWindow window(320, 240, /*mapped=*/false);
  const auto file = dir / "recording.mov";
  recorder.start(windowFilter(window), file, 320, 240, 60);
  sleepFor(0.5);
  try {
    recorder.stop();
    FAIL() << "the stop reported success";
  } catch (const RecordingError& error) {
    EXPECT_EQ(error.which(), RecordingError::Case::noFrames);
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(recorder.counters().appended, 0);
}

TEST_F(ScreenRecorderX11, AWindowOfAnotherSizeIsScaledToFitAndFollowedWhenItChanges) {
  TestWindow window(400, 200);
  window.startAnimating();
  const auto file = dir / "recording.mov";
  recorder.start(windowFilter(window), file, 320, 240, 60);
  sleepFor(0.5);
  const std::int64_t before = recorder.counters().appended;
  window.resize(240, 320);
  sleepFor(0.5);
  recorder.stop();
  const nlohmann::json report = probe(file);
  EXPECT_EQ(report["streams"][0]["width"], 320);
  EXPECT_EQ(report["streams"][0]["height"], 240);
  EXPECT_GT(before, 3);
  // Frames go on at the new size.
  EXPECT_GT(recorder.counters().appended, before + 3);
  EXPECT_EQ(decode(file).frames, recorder.counters().appended);
}

TEST_F(ScreenRecorderX11, AGoneWindowFailsTheStartWithoutLeavingAFile) {
  TestWindow window(64, 64);
  platform::ContentFilter filter = windowFilter(window);
  window.destroyWindow();
  const auto file = dir / "recording.mov";
  try {
    recorder.start(filter, file, 64, 64, 60);
    FAIL() << "the start reported success";
  } catch (const platform::CaptureError& error) {
    EXPECT_EQ(error.which(), platform::CaptureError::Case::sourceGone);
  }
  EXPECT_FALSE(std::filesystem::exists(file));
}

// A recording process that dies without finishing its file keeps what the
// fragments written before hold.
TEST_F(ScreenRecorderX11, ATakeKilledAfterFourSecondsLeavesAMovieThatDecodes) {
  TestWindow window(320, 240);
  window.startAnimating();
  const auto file = dir / "recording.mov";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl(BRIMLET_RECORD_SCREEN, BRIMLET_RECORD_SCREEN, file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Four seconds from the moment the recording runs (its file exists).
  const double give_up = platform::hostTimeSeconds() + 20;
  while (!std::filesystem::exists(file) && platform::hostTimeSeconds() < give_up) sleepFor(0.01);
  ASSERT_TRUE(std::filesystem::exists(file)) << "the recording process did not start";
  sleepFor(4);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  // All but the fragment being written (half a second) and what the start
  // took before the first frame; a loaded machine takes longer for both.
  const Decoded decoded = decode(file);
  EXPECT_GE(decoded.lastTime, 2.0);
  EXPECT_GT(decoded.frames, 20);
}

// A still picture reaches the disk too: killed 4 s after the last change,
// the file still holds the take well past that change.
TEST_F(ScreenRecorderX11, ATakeKilledInAStillStretchKeepsItsPicture) {
  TestWindow window(320, 240);
  window.startAnimating();
  const auto file = dir / "recording.mov";
  const std::string id = std::to_string(window.id());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl(BRIMLET_RECORD_SCREEN, BRIMLET_RECORD_SCREEN, file.c_str(), "--window", id.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  const double give_up = platform::hostTimeSeconds() + 20;
  while (!std::filesystem::exists(file) && platform::hostTimeSeconds() < give_up) sleepFor(0.01);
  ASSERT_TRUE(std::filesystem::exists(file)) << "the recording process did not start";
  sleepFor(1);
  window.stopAnimating();
  // Without the held picture written again the file would end near 1 s; the slack is for a
  // first frame that comes late on a busy machine.
  sleepFor(4);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  const Decoded decoded = decode(file);
  EXPECT_GE(decoded.lastTime, 2.5);
  EXPECT_GT(decoded.frames, 5);
}

}  // namespace
}  // namespace brimlet
