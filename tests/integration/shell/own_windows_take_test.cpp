// Our own windows stay out of display takes: the recording panel, or a
// window framed by the window manager, over another program's window and
// the bare desktop while the display is recorded, and the take shows there
// what a take with the window hidden shows.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

#include "../../capture/controller_fixture.h"
#include "app/recording_panel.h"
#include "capture/pause_clock.h"
#include "capture/screen_recorder.h"
#include "support/stall_watchdog.h"
#include "support/temp_dir.h"
#include "tools/screen_fixture.h"
#include "window_manager.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;

// A window of no program of ours (it names no process): stripes of two
// colours in its background pixmap, which the server paints by itself.
class Backdrop {
 public:
  explicit Backdrop(const QRect& area) {
    connection_ = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const xcb_pixmap_t stripes = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, screen->root_depth, stripes, screen->root, area.width(),
                      area.height());
    const xcb_gcontext_t gc = xcb_generate_id(connection_);
    xcb_create_gc(connection_, gc, stripes, 0, nullptr);
    for (int x = 0; x < area.width(); x += 12) {
      const std::uint32_t colour = (x / 12) % 2 == 0 ? 0x2a7fd4 : 0xe8c547;
      xcb_change_gc(connection_, gc, XCB_GC_FOREGROUND, &colour);
      const xcb_rectangle_t band{static_cast<std::int16_t>(x), 0, 12,
                                 static_cast<std::uint16_t>(area.height())};
      xcb_poly_fill_rectangle(connection_, stripes, gc, 1, &band);
    }
    window_ = xcb_generate_id(connection_);
    const std::uint32_t values[] = {stripes, 1};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root,
                      static_cast<std::int16_t>(area.x()), static_cast<std::int16_t>(area.y()),
                      static_cast<std::uint16_t>(area.width()),
                      static_cast<std::uint16_t>(area.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection_, window_);
    xcb_free_gc(connection_, gc);
    xcb_free_pixmap(connection_, stripes);
    xcb_flush(connection_);
  }
  ~Backdrop() { xcb_disconnect(connection_); }

 private:
  xcb_connection_t* connection_;
  xcb_window_t window_;
};

// The screen as the server shows it now, in `area`.
QImage screenAt(const QRect& area) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  xcb_get_image_reply_t* image = xcb_get_image_reply(
      connection,
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                    static_cast<std::int16_t>(area.x()), static_cast<std::int16_t>(area.y()),
                    static_cast<std::uint16_t>(area.width()),
                    static_cast<std::uint16_t>(area.height()), ~0u),
      nullptr);
  QImage copy;
  if (image != nullptr) {
    copy = QImage(xcb_get_image_data(image), area.width(), area.height(), area.width() * 4,
                  QImage::Format_RGB32)
               .copy();
    std::free(image);
  }
  xcb_disconnect(connection);
  return copy;
}

// The frame of `movie` at `seconds` (from the end when negative), decoded
// by ffmpeg.
QImage frameOf(const fs::path& movie, double seconds, const fs::path& png) {
  QStringList arguments{"-v", "error", "-y"};
  arguments << (seconds < 0 ? "-sseof" : "-ss") << QString::number(seconds);
  arguments << "-i" << QString::fromStdString(movie.string()) << "-frames:v"
            << "1" << QString::fromStdString(png.string());
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
  return QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
}

// The mean difference of two pictures of one size, per channel, 0 to 255.
double meanDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 255;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* first = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* second = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      sum += std::abs(qRed(first[x]) - qRed(second[x])) +
             std::abs(qGreen(first[x]) - qGreen(second[x])) +
             std::abs(qBlue(first[x]) - qBlue(second[x]));
    }
  }
  return sum / (3.0 * a.width() * a.height());
}

class OwnWindowsTake : public testing::ControllerTest {
 protected:
  // Records the first display for `seconds` while the event loop runs.
  fs::path recordDisplay(const std::string& name, double seconds) {
    const fixtures::TestDisplay display = fixtures::firstDisplay();
    platform::ContentFilter filter;
    filter.style = platform::ContentFilter::Style::display;
    filter.displayID = display.id;
    ScreenRecorder recorder;
    recorder.setPauseClock(std::make_shared<PauseClock>());
    const fs::path movie = dir / name;
    {
      // The program starts and stops a recorder on a worker; the test does
      // it on its own thread, which is no stall of the windows under test.
      const testing::StallWatchdogPause pause;
      recorder.start(filter, movie, display.width, display.height, 60);
    }
    testing::spin(seconds);
    const testing::StallWatchdogPause pause;
    recorder.stop();
    return movie;
  }

  // Records the display with `window` showing where it is, then with it
  // hidden, and expects the window's rectangle (with its frame) alike in
  // both takes: at their start, middle and end.
  void expectLeavesNoPixel(QWidget& window) {
    window.show();
    ASSERT_TRUE(testing::waitUntil([&] { return window.windowHandle()->isExposed(); }, 5));
    testing::spin(0.5);
    const QRect area = window.frameGeometry();
    const QImage windowShown = screenAt(area);

    const fs::path shown = recordDisplay("shown.mov", 1.5);
    window.hide();
    testing::spin(0.5);
    ASSERT_GT(meanDifference(windowShown, screenAt(area)), 15)
        << "the window does not show on the screen: the test proves nothing";
    const fs::path hidden = recordDisplay("hidden.mov", 1.5);

    const QImage reference = frameOf(hidden, 0.75, dir / "hidden.png").copy(area);
    ASSERT_FALSE(reference.isNull());
    const struct {
      double at;
      const char* which;
    } frames[] = {{0, "first"}, {0.75, "middle"}, {-0.05, "last"}};
    for (const auto& frame : frames) {
      const QImage take = frameOf(shown, frame.at, dir / "shown.png").copy(area);
      EXPECT_LT(meanDifference(take, reference), 4)
          << "the " << frame.which << " frame shows the window";
    }
  }

  testing::TempDir dir;
};

TEST_F(OwnWindowsTake, TheRecordingPanelLeavesNoPixelInADisplayTake) {
  ASSERT_NE(fixtures::firstDisplay().id, 0u);
  const Backdrop backdrop(QRect(60, 60, 420, 150));
  RecordingPanelView view(*controller);
  view.adjustSize();
  // Half over the backdrop, half over the bare desktop.
  view.move(150, 210 - view.height() / 2);
  expectLeavesNoPixel(view);
}

// Under a window manager our window is a client inside the manager's frame,
// and the frame goes with it.
TEST_F(OwnWindowsTake, AFramedWindowOfOursLeavesNoPixelInADisplayTake) {
  ASSERT_NE(fixtures::firstDisplay().id, 0u);
  testing::WindowManager openbox;
  ASSERT_TRUE(openbox.started()) << "openbox did not start";
  const Backdrop backdrop(QRect(60, 60, 420, 150));
  QWidget window;
  window.setWindowTitle(QStringLiteral("Brimlet"));
  window.setAutoFillBackground(true);
  window.resize(260, 120);
  window.move(200, 100);
  expectLeavesNoPixel(window);
}

}  // namespace
}  // namespace brimlet
