// Screen capture through the desktop's ScreenCast portal and PipeWire, on
// the test desktop: the portal's pick, a take into a real file that ffprobe
// and ffmpeg read back, and the end of a cast the portal stops.
#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <thread>

#include "capture/pause_clock.h"
#include "capture/screen_recorder.h"
#include "platform/defaults.h"
#include "platform/wayland/screen_cast.h"
#include "platform/wayland/wayland_shareable_content.h"
#include "wayland_desktop.h"

namespace brimlet {
namespace {

using platform::CaptureError;
using platform::ContentFilter;
using namespace brimlet::testing;

void sleepFor(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

double number(const nlohmann::json& value) {
  return value.is_string() ? std::stod(value.get<std::string>()) : value.get<double>();
}

// The picture of `file` at `seconds`, decoded by ffmpeg.
QImage frameAt(const std::filesystem::path& file, double seconds,
               const std::filesystem::path& png) {
  run("ffmpeg -v error -y -ss " + std::to_string(seconds) + " -i '" + file.string() +
      "' -frames:v 1 '" + png.string() + "'");
  return QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
}

// The share of pixels within a coding error of `colour`.
double shareOf(const QImage& image, QRgb colour) {
  if (image.isNull()) return 0;
  std::int64_t near = 0;
  for (int y = 0; y < image.height(); y += 4) {
    for (int x = 0; x < image.width(); x += 4) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qRed(p) - qRed(colour)) < 16 && std::abs(qGreen(p) - qGreen(colour)) < 16 &&
          std::abs(qBlue(p) - qBlue(colour)) < 16) {
        ++near;
      }
    }
  }
  return static_cast<double>(near) / ((image.width() / 4) * (image.height() / 4));
}

// Where the white square of the animated window lies: the mean column of
// white pixels; -1 without any.
double squareColumn(const QImage& image) {
  double sum = 0;
  std::int64_t count = 0;
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230) {
        sum += x;
        ++count;
      }
    }
  }
  return count == 0 ? -1 : sum / count;
}

class ScreenCastTest : public WaylandDesktopTest {};

TEST_F(ScreenCastTest, ThePortalSharesTheOutputWithoutADialogAndRestoresItByToken) {
  const std::optional<platform::wayland::PickedCast> picked =
      onWorker([] { return platform::wayland::pickCastSource(); });
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->filter.style, ContentFilter::Style::display);
  ASSERT_EQ(picked->content.displays.size(), 1u);
  EXPECT_EQ(picked->content.displays[0].displayID, picked->filter.displayID);
  EXPECT_EQ(picked->content.displays[0].frame, QRect(0, 0, kOutputWidth, kOutputHeight));
  // The listing is what the process shares.
  const std::optional<platform::ShareableContent> listed =
      onWorker([] { return platform::shareableContent(); });
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->displays.size(), 1u);
  EXPECT_EQ(listed->displays[0].displayID, picked->filter.displayID);

  const std::optional<std::string> token =
      platform::standardUserDefaults().string(platform::wayland::ScreenCasts::restoreTokenKey);
  ASSERT_TRUE(token) << "the portal gave no restore token";
  const auto casts = platform::wayland::ScreenCasts::shared().openCasts();
  ASSERT_EQ(casts.size(), 1u);
  // A filter of an earlier run names no open cast: the stored token opens
  // the same source again, in a session of its own, and keeps serving it.
  ContentFilter earlier = picked->filter;
  earlier.displayID += 1000;
  const std::shared_ptr<platform::wayland::ScreenCast> restored =
      onWorker([&] { return platform::wayland::ScreenCasts::shared().castFor(earlier); });
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->filter().style, ContentFilter::Style::display);
  EXPECT_EQ(restored->frame().size(), QSize(kOutputWidth, kOutputHeight));
  EXPECT_NE(restored->session().handle, casts[0]->session().handle);
  EXPECT_TRUE(
      platform::standardUserDefaults().string(platform::wayland::ScreenCasts::restoreTokenKey));
  EXPECT_EQ(onWorker([&] { return platform::wayland::ScreenCasts::shared().castFor(earlier); }),
            restored);
}

TEST_F(ScreenCastTest, AThreeSecondTakeOfAnAnimatedWindowHoldsItsPicturesAtTheOutputSize) {
  AnimatedClient client;
  ASSERT_TRUE(client.shown()) << "the animated window did not come up";
  const auto picked = onWorker([] { return platform::wayland::pickCastSource(); });
  ASSERT_TRUE(picked);
  ScreenRecorder recorder;
  const auto file = config / "recording.mov";
  onWorker([&] { recorder.start(picked->filter, file, kOutputWidth, kOutputHeight, 60); });
  sleepFor(3);
  const ScreenRecorder::Stopped stopped = recorder.stop();
  EXPECT_NEAR(stopped.duration, 3.0, 0.2);
  EXPECT_GT(recorder.counters().appended, 30) << "the changing window keeps frames coming";

  const std::string text =
      run("ffprobe -v error -of json -show_format -show_streams '" + file.string() + "'");
  const nlohmann::json report = nlohmann::json::parse(text, nullptr, false);
  ASSERT_FALSE(report.is_discarded()) << text;
  ASSERT_EQ(report["streams"].size(), 1u);
  EXPECT_EQ(report["streams"][0]["width"], kOutputWidth);
  EXPECT_EQ(report["streams"][0]["height"], kOutputHeight);
  EXPECT_NEAR(number(report["streams"][0]["duration"]), 3.0, 0.2);

  // The window fills the output (the compositor tiles it); its square moves.
  const QImage early = frameAt(file, 0.5, config / "early.png");
  const QImage late = frameAt(file, 2.0, config / "late.png");
  ASSERT_EQ(early.size(), QSize(kOutputWidth, kOutputHeight));
  EXPECT_GT(shareOf(early, qRgb(0x20, 0xA0, 0x60)), 0.6);
  EXPECT_GT(shareOf(late, qRgb(0x20, 0xA0, 0x60)), 0.6);
  const double from = squareColumn(early);
  const double to = squareColumn(late);
  ASSERT_GE(from, 0);
  ASSERT_GE(to, 0);
  EXPECT_GT(std::abs(to - from), 10) << "the square stood still";
}

// A cast sends a picture only when the screen changes: a still screen sends
// nothing at all. The recorder then repeats its picture by itself, so that
// the file on disk (what a crash would leave) reaches into the still
// stretch, as on X11.
TEST_F(ScreenCastTest, AStillOutputReachesTheFileWhileItStaysStill) {
  const auto picked = onWorker([] { return platform::wayland::pickCastSource(); });
  ASSERT_TRUE(picked);
  ScreenRecorder recorder;
  const auto file = config / "recording.mov";
  onWorker([&] { recorder.start(picked->filter, file, kOutputWidth, kOutputHeight, 60); });
  sleepFor(5);
  // What a crash now would leave behind.
  const auto left = config / "left.mov";
  std::filesystem::copy_file(file, left);
  const ScreenRecorder::Counters counters = recorder.counters();
  recorder.stop();
  EXPECT_LT(counters.delivered, 30) << "the output was not still";
  const std::string times =
      run("ffprobe -v error -select_streams v:0 -show_entries "
          "frame=pts_time -of csv=p=0 '" +
          left.string() + "'");
  double last = -1;
  for (std::size_t at = 0; at < times.size();) {
    const std::size_t end = times.find('\n', at);
    const std::string line = times.substr(at, end == std::string::npos ? end : end - at);
    if (!line.empty()) last = std::max(last, std::stod(line));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  // All but the fragment being written and the start's first moments.
  EXPECT_GE(last, 3.0) << "the file ends " << last << " s into a 5 s still take";
}

TEST_F(ScreenCastTest, ACastThePortalEndsEndsTheTakeAsSourceGone) {
  AnimatedClient client;
  ASSERT_TRUE(client.shown());
  const auto picked = onWorker([] { return platform::wayland::pickCastSource(); });
  ASSERT_TRUE(picked);
  std::atomic<int> ended{-1};
  ScreenRecorder recorder;
  recorder.setOnUnexpectedStop(
      [&](const CaptureError& error) { ended = static_cast<int>(error.which()); });
  onWorker([&] {
    recorder.start(picked->filter, config / "recording.mov", kOutputWidth, kOutputHeight, 60);
  });
  sleepFor(0.5);
  // A new backend takes over the portal's name; the old one ends with its
  // casts, as when the desktop stops sharing.
  const char* backend = std::getenv("BRIMLET_PORTAL_BACKEND");
  ASSERT_NE(backend, nullptr) << "scripts/wayland-desktop names the portal backend";
  run(std::string(backend) + " --replace >/dev/null 2>&1 &");
  for (int i = 0; i < 200 && ended < 0; ++i) sleepFor(0.05);
  EXPECT_EQ(ended, static_cast<int>(CaptureError::Case::sourceGone));
  recorder.stop();
  // The ended cast is gone; the next pick reaches the new backend.
  EXPECT_TRUE(platform::wayland::ScreenCasts::shared().openCasts().empty());
  std::optional<platform::wayland::PickedCast> again;
  for (int i = 0; i < 50 && !again; ++i) {
    try {
      again = onWorker([] { return platform::wayland::pickCastSource(); });
    } catch (const CaptureError&) {
      sleepFor(0.1);
    }
  }
  EXPECT_TRUE(again);
}

}  // namespace
}  // namespace brimlet
