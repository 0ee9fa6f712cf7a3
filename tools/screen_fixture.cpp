#include "tools/screen_fixture.h"

#include <xcb/randr.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace brimlet::fixtures {

TestWindow::TestWindow(int width, int height, bool mapped) : width_(width), height_(height) {
  int screenNumber = 0;
  connection_ = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection_)) throw std::runtime_error("no X display");
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  window_ = xcb_generate_id(connection_);
  const std::uint32_t values[] = {screen->black_pixel, 1};
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root,
                    static_cast<std::int16_t>(screen->width_in_pixels - width - 10),
                    static_cast<std::int16_t>(screen->height_in_pixels - height - 10),
                    static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  gc_ = xcb_generate_id(connection_);
  xcb_create_gc(connection_, gc_, window_, 0, nullptr);
  if (mapped) {
    xcb_map_window(connection_, window_);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    paint();
  }
  xcb_flush(connection_);
}

TestWindow::~TestWindow() {
  destroyWindow();
  xcb_disconnect(connection_);
}

void TestWindow::destroyWindow() {
  stopAnimating();
  if (window_ == XCB_NONE) return;
  xcb_destroy_window(connection_, window_);
  window_ = XCB_NONE;
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void TestWindow::paint() {
  colour_ = (colour_ * 1103515245u + 12345u) & 0xffffffu;
  xcb_change_gc(connection_, gc_, XCB_GC_FOREGROUND, &colour_);
  const xcb_rectangle_t area{0, 0, static_cast<std::uint16_t>(width_),
                             static_cast<std::uint16_t>(height_)};
  xcb_poly_fill_rectangle(connection_, window_, gc_, 1, &area);
  // A round trip, so that the picture is on the server when paint returns.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void TestWindow::resize(int width, int height) {
  const bool animating = animating_;
  stopAnimating();
  width_ = width;
  height_ = height;
  const std::uint32_t size[] = {static_cast<std::uint32_t>(width),
                                static_cast<std::uint32_t>(height)};
  xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       size);
  paint();
  if (animating) startAnimating();
}

void TestWindow::startAnimating() {
  if (animating_.exchange(true)) return;
  animator_ = std::thread([this] {
    while (animating_) {
      paint();
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
  });
}

void TestWindow::stopAnimating() {
  animating_ = false;
  if (animator_.joinable()) animator_.join();
}

TestDisplay firstDisplay() {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  TestDisplay display;
  if (!xcb_connection_has_error(connection)) {
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    std::free(xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5),
                                            nullptr));
    xcb_randr_get_monitors_reply_t* monitors = xcb_randr_get_monitors_reply(
        connection, xcb_randr_get_monitors(connection, root, 1), nullptr);
    if (monitors != nullptr) {
      xcb_randr_monitor_info_iterator_t it = xcb_randr_get_monitors_monitors_iterator(monitors);
      if (it.rem > 0 && xcb_randr_monitor_info_outputs_length(it.data) > 0) {
        display.id = xcb_randr_monitor_info_outputs(it.data)[0];
        display.width = it.data->width;
        display.height = it.data->height;
      }
      std::free(monitors);
    }
  }
  xcb_disconnect(connection);
  return display;
}

}  // namespace brimlet::fixtures
