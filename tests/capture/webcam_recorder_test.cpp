#include "capture/webcam_recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "capture/recording_error.h"
#include "capture/recording_finishing.h"
#include "media_tools.h"
#include "platform/camera/fake_camera.h"
#include "platform/host_clock.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

using platform::FakeCameraSettings;

void sleepSeconds(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::optional<RecordingError::Case> webcamCase(const std::exception_ptr& error) {
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const RecordingError& webcam) {
    return webcam.which();
  } catch (...) {
  }
  return std::nullopt;
}

struct RecorderFixture {
  std::shared_ptr<platform::FakeCameraSystem> cameras =
      std::make_shared<platform::FakeCameraSystem>();
  std::shared_ptr<PauseClock> clock = std::make_shared<PauseClock>();
  testing::TempDir dir;
  std::unique_ptr<WebcamRecorder> recorder;

  explicit RecorderFixture(FakeCameraSettings settings = {}) {
    cameras->add({"usb-cam", "Test Camera"}, settings);
    recorder = std::make_unique<WebcamRecorder>(cameras);
    recorder->setPauseClock(clock);
  }
  std::filesystem::path file() const { return dir / "webcam.mov"; }
  // Seconds the start took, with its failure if any.
  std::pair<double, std::exception_ptr> timedStart(std::optional<std::string> id = "usb-cam") {
    const double begin = platform::hostTimeSeconds();
    std::exception_ptr failure;
    try {
      recorder->start(id, file());
    } catch (...) {
      failure = std::current_exception();
    }
    return {platform::hostTimeSeconds() - begin, failure};
  }
};

TEST(WebcamRecorder, WithoutACameraNothingRuns) {
  RecorderFixture fixture;
  const auto [seconds, failure] = fixture.timedStart(std::nullopt);
  EXPECT_FALSE(failure);
  EXPECT_LT(seconds, 0.5);
  const WebcamRecorder::Stopped stopped = fixture.recorder->stop();
  EXPECT_FALSE(stopped.startHostTime);
  EXPECT_FALSE(stopped.problem);
  EXPECT_FALSE(std::filesystem::exists(fixture.file()));
}

TEST(WebcamRecorder, UnknownCameraIsUnavailable) {
  RecorderFixture fixture;
  const auto [seconds, failure] = fixture.timedStart("no-such-camera");
  ASSERT_EQ(webcamCase(failure), RecordingError::Case::webcamUnavailable);
  EXPECT_EQ(brimlet::describe(failure),
            "The selected webcam is not available. Connect it or pick another one.");
  fixture.recorder->stop();
}

TEST(WebcamRecorder, StartReturnsSoonAfterTheFirstPictureIsWritten) {
  FakeCameraSettings settings;
  settings.firstFrameDelay = 1.0;
  RecorderFixture fixture(settings);
  const auto [seconds, failure] = fixture.timedStart();
  ASSERT_FALSE(failure);
  EXPECT_GE(seconds, 1.0);
  // The first check after the picture is written, 0.05 s at most; the rest
  // is room for the encoder's start on a loaded machine. Waiting for every
  // check instead would take 8 s.
  EXPECT_LT(seconds, 3.0);
  fixture.recorder->stop();
}

TEST(WebcamRecorder, CameraWithoutPicturesFailsAfterAllChecks) {
  FakeCameraSettings settings;
  settings.frameLimit = 0;
  RecorderFixture fixture(settings);
  const auto [seconds, failure] = fixture.timedStart();
  EXPECT_EQ(webcamCase(failure), RecordingError::Case::webcamNoPicture);
  EXPECT_GE(seconds, 160 * 0.05);
  EXPECT_LT(seconds, 12);
  const WebcamRecorder::Stopped stopped = fixture.recorder->stop();
  EXPECT_EQ(webcamCase(stopped.problem), RecordingError::Case::webcamStoppedEarly);
}

TEST(WebcamRecorder, CancelledWaitEndsTheStart) {
  FakeCameraSettings settings;
  settings.frameLimit = 0;
  RecorderFixture fixture(settings);
  std::stop_source cancel;
  std::jthread canceller([&] {
    sleepSeconds(0.3);
    cancel.request_stop();
  });
  try {
    fixture.recorder->start("usb-cam", fixture.file(), cancel.get_token());
    ADD_FAILURE() << "the start did not fail";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::operation_canceled);
  }
  fixture.recorder->stop();
}

TEST(WebcamRecorder, CameraThatFallsSilentStoppedEarly) {
  FakeCameraSettings settings;
  settings.frameLimit = 10;
  RecorderFixture fixture(settings);
  ASSERT_FALSE(fixture.timedStart().second);
  // The last of the ten pictures comes about 0.3 s after the first (later
  // on a loaded machine); the stop comes well over 1 s after it.
  sleepSeconds(0.3 + 1.7);
  const WebcamRecorder::Stopped stopped = fixture.recorder->stop();
  EXPECT_EQ(webcamCase(stopped.problem), RecordingError::Case::webcamStoppedEarly);
  EXPECT_TRUE(stopped.startHostTime);
  EXPECT_TRUE(std::filesystem::exists(fixture.file()));
}

TEST(WebcamRecorder, TakeWithAPauseLastsAsLongAsTheTakeLessThePause) {
  RecorderFixture fixture;
  const double begin = platform::hostTimeSeconds();
  ASSERT_FALSE(fixture.timedStart().second);
  sleepSeconds(1.0);
  fixture.clock->pause(platform::hostTimeSeconds());
  sleepSeconds(1.0);
  fixture.clock->resume(platform::hostTimeSeconds());
  sleepSeconds(1.0);
  const double end = platform::hostTimeSeconds();
  const WebcamRecorder::Stopped stopped = fixture.recorder->stop();
  EXPECT_FALSE(stopped.problem);
  ASSERT_TRUE(stopped.startHostTime);
  EXPECT_NEAR(*stopped.startHostTime, begin, 0.5);

  const nlohmann::json probed = testing::probe(fixture.file());
  const double duration = std::stod(probed["format"]["duration"].get<std::string>());
  const double take = end - begin - 1.0 - (*stopped.startHostTime - begin);
  EXPECT_NEAR(duration, take, 0.25);
  EXPECT_EQ(probed["streams"][0]["width"], 640);
  EXPECT_EQ(probed["streams"][0]["height"], 360);
}

TEST(WebcamRecorder, ServesOneTakeAfterAnother) {
  RecorderFixture fixture;
  for (int take = 0; take < 2; ++take) {
    ASSERT_FALSE(fixture.timedStart().second);
    sleepSeconds(0.2);
    EXPECT_FALSE(fixture.recorder->stop().problem);
    std::filesystem::rename(fixture.file(), fixture.dir / ("take" + std::to_string(take) + ".mov"));
  }
}

}  // namespace
}  // namespace brimlet
