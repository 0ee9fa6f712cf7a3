#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace brimlet::fixtures {

// A window of the test's own on the display of $DISPLAY, kept out of the way
// of the other tests: override-redirect (no window manager places it, and
// pickers do not list it) in the bottom-right corner. It can repaint itself
// with a new colour about 60 times a second.
class TestWindow {
 public:
  TestWindow(int width, int height, bool mapped = true);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  std::uint32_t id() const { return window_; }
  void startAnimating();
  void stopAnimating();
  // Paints one new colour now.
  void paint();
  // Gives the window a new size (it keeps its top-left corner).
  void resize(int width, int height);
  // Destroys the window now; its id stays unused while this value lives
  // (ids are only handed out again once their client has gone).
  void destroyWindow();

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = XCB_NONE;
  xcb_gcontext_t gc_ = XCB_NONE;
  int width_;
  int height_;
  std::uint32_t colour_ = 0x203040;
  std::atomic<bool> animating_{false};
  std::thread animator_;
};

struct TestDisplay {
  // The first output of the monitor, as a content filter names a display.
  std::uint32_t id = 0;
  int width = 0;
  int height = 0;
};
// The first RandR monitor of $DISPLAY; an id of 0 without one.
TestDisplay firstDisplay();

}  // namespace brimlet::fixtures
