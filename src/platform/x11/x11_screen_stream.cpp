#include "platform/x11/x11_screen_stream.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/serial_queue.h"
#include "platform/file_descriptor.h"
#include "platform/host_clock.h"
#include "platform/screen/scaled_picture.h"
#include "platform/x11/shm_surface_pool.h"
#include "platform/x11/x11_own_windows.h"
#include "platform/x11/xcb_connection.h"

namespace brimlet::platform::x11 {

namespace {

[[noreturn]] void fail(CaptureError::Case which, CaptureError::Step step, std::string detail = {}) {
  throw CaptureError(which, step, std::move(detail));
}

bool intersects(const xcb_rectangle_t& a, int x, int y, int width, int height) {
  return a.x < x + width && x < a.x + a.width && a.y < y + height && y < a.y + a.height;
}

}  // namespace

// Everything the capture thread owns once it runs; set up by startCapture.
struct X11ScreenStream::Connection {
  XcbConnection owner;
  xcb_connection_t* connection = nullptr;  // owner's
  xcb_window_t root = XCB_NONE;
  std::uint8_t damageEvent = 0;
  std::uint8_t randrEvent = 0;  // display sources: RandR tells of changes
  bool ended = false;           // the source went away: the thread ends
  xcb_damage_damage_t damage = XCB_NONE;
  // The source: root window and monitor rectangle, or the window's pixmap.
  xcb_drawable_t drawable = XCB_NONE;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int border = 0;
  bool redirected = false;
  xcb_pixmap_t pixmap = XCB_NONE;  // window sources: none while not viewable
  bool dirty = true;               // the first frame is always complete
  std::unique_ptr<ShmSurfacePool> pool;
  // A window of another size is grabbed here and scaled into a surface.
  std::unique_ptr<ShmSurfacePool> scratch;
  // Display sources: paints our own windows out of the picture.
  std::unique_ptr<X11OwnWindows> ownWindows;
};

X11ScreenStream::X11ScreenStream(ContentFilter filter, ScreenStreamConfiguration configuration,
                                 SerialQueue& queue, ScreenCapture::Output output,
                                 ScreenCapture::DidStop didStop)
    : filter_(filter),
      configuration_(configuration),
      queue_(queue),
      output_(std::make_shared<ScreenCapture::Output>(std::move(output))),
      didStop_(std::move(didStop)) {}

X11ScreenStream::~X11ScreenStream() {
  stopCapture();
  closeConnection();
}

void X11ScreenStream::startCapture() {
  if (started_) fail(CaptureError::Case::failed, CaptureError::Step::alreadyStarted);
  started_ = true;
  connection_ = std::make_unique<Connection>();
  Connection& c = *connection_;
  std::optional<Connected> connected = connectToDisplay();
  if (!connected) {
    fail(CaptureError::Case::serverUnavailable, CaptureError::Step::noDisplay);
  }
  c.owner = std::move(connected->connection);
  c.connection = c.owner.get();
  c.root = connected->root;

  for (xcb_extension_t* extension :
       {&xcb_damage_id, &xcb_xfixes_id, &xcb_composite_id, &xcb_randr_id, &xcb_shm_id}) {
    xcb_prefetch_extension_data(c.connection, extension);
  }
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c.connection, &xcb_damage_id);
  const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c.connection, &xcb_xfixes_id);
  if (damage == nullptr || !damage->present || xfixes == nullptr || !xfixes->present) {
    fail(CaptureError::Case::serverUnavailable, CaptureError::Step::missingExtension, "DAMAGE");
  }
  // Both must be told the version the client speaks before first use.
  reply(c.connection, xcb_xfixes_query_version(c.connection, 5, 0), xcb_xfixes_query_version_reply);
  reply(c.connection, xcb_damage_query_version(c.connection, 1, 1), xcb_damage_query_version_reply);
  c.damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;

  if (filter_.style == ContentFilter::Style::display) {
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c.connection, &xcb_randr_id);
    if (randr == nullptr || !randr->present) {
      fail(CaptureError::Case::serverUnavailable, CaptureError::Step::missingExtension, "RandR");
    }
    reply(c.connection, xcb_randr_query_version(c.connection, 1, 5), xcb_randr_query_version_reply);
    auto monitors = reply(c.connection, xcb_randr_get_monitors(c.connection, c.root, 1),
                          xcb_randr_get_monitors_reply);
    bool found = false;
    if (monitors) {
      for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem > 0;
           xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* monitor = it.data;
        if (xcb_randr_monitor_info_outputs_length(monitor) == 0) continue;
        if (xcb_randr_monitor_info_outputs(monitor)[0] != filter_.displayID) continue;
        c.x = monitor->x;
        c.y = monitor->y;
        c.width = monitor->width;
        c.height = monitor->height;
        found = true;
        break;
      }
    }
    if (!found) fail(CaptureError::Case::sourceGone, CaptureError::Step::displayGone);
    c.randrEvent = randr->first_event;
    xcb_randr_select_input(c.connection, c.root,
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    c.drawable = c.root;
    if (filter_.keepsOwnWindowsOut) {
      c.ownWindows = X11OwnWindows::create(
          c.connection, c.root,
          {static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y),
           static_cast<std::uint16_t>(c.width), static_cast<std::uint16_t>(c.height)},
          c.damageEvent);
    }
  } else {
    const xcb_window_t window = filter_.windowID;
    auto geometry =
        reply(c.connection, xcb_get_geometry(c.connection, window), xcb_get_geometry_reply);
    if (!geometry) fail(CaptureError::Case::sourceGone, CaptureError::Step::windowGone);
    const xcb_query_extension_reply_t* composite =
        xcb_get_extension_data(c.connection, &xcb_composite_id);
    if (composite == nullptr || !composite->present) {
      fail(CaptureError::Case::serverUnavailable, CaptureError::Step::missingExtension,
           "Composite");
    }
    reply(c.connection, xcb_composite_query_version(c.connection, 0, 4),
          xcb_composite_query_version_reply);
    c.width = geometry->width;
    c.height = geometry->height;
    c.border = geometry->border_width;
    // The window's picture is kept off screen, whole even where other
    // windows cover it; automatic redirection leaves the screen as it is.
    if (xcb_generic_error_t* error = xcb_request_check(
            c.connection, xcb_composite_redirect_window_checked(
                              c.connection, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC))) {
      std::free(error);
      fail(CaptureError::Case::failed, CaptureError::Step::windowUnreadable);
    }
    c.redirected = true;
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c.connection, window, XCB_CW_EVENT_MASK, &events);
    c.drawable = window;
    nameWindowPixmap();
  }

  c.damage = xcb_generate_id(c.connection);
  xcb_damage_create(c.connection, c.damage, c.drawable, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
  c.pool = std::make_unique<ShmSurfacePool>(c.connection, configuration_.queueDepth,
                                            configuration_.width, configuration_.height);
  xcb_flush(c.connection);
  if (xcb_connection_has_error(c.connection)) {
    fail(CaptureError::Case::failed, CaptureError::Step::connectionLost);
  }
  if (!thread_.start([this](int wakeFd) { run(wakeFd); })) {
    fail(CaptureError::Case::failed, CaptureError::Step::other, std::strerror(errno));
  }
}

void X11ScreenStream::stopCapture() {
  if (stopped_) return;
  stopped_ = true;
  thread_.stop();
}

void X11ScreenStream::closeConnection() {
  if (!connection_) return;
  Connection& c = *connection_;
  c.ownWindows.reset();
  if (c.connection != nullptr && !xcb_connection_has_error(c.connection)) {
    c.pool.reset();
    c.scratch.reset();
    releaseWindowPixmap();
    if (c.damage != XCB_NONE) xcb_damage_destroy(c.connection, c.damage);
    if (c.redirected) {
      xcb_composite_unredirect_window(c.connection, c.drawable, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    }
    xcb_flush(c.connection);
  }
  // Without a server the pools only unmap their memory.
  c.pool.reset();
  c.scratch.reset();
  c.owner.reset();
  connection_.reset();
}

void X11ScreenStream::nameWindowPixmap() {
  Connection& c = *connection_;
  releaseWindowPixmap();
  const xcb_pixmap_t pixmap = xcb_generate_id(c.connection);
  // Refused while the window is not viewable (unmapped or minimised).
  if (xcb_generic_error_t* error = xcb_request_check(
          c.connection,
          xcb_composite_name_window_pixmap_checked(c.connection, filter_.windowID, pixmap))) {
    std::free(error);
    return;
  }
  c.pixmap = pixmap;
  c.dirty = true;
}

void X11ScreenStream::releaseWindowPixmap() {
  Connection& c = *connection_;
  if (c.pixmap == XCB_NONE) return;
  xcb_free_pixmap(c.connection, c.pixmap);
  c.pixmap = XCB_NONE;
}

void X11ScreenStream::run(int wakeFd) {
  Connection& c = *connection_;
  const double interval = configuration_.minimumFrameInterval;
  double next = hostTimeSeconds();
  while (true) {
    const double wait = next - hostTimeSeconds();
    pollfd fds[2] = {{xcb_get_file_descriptor(c.connection), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int timeout = wait > 0 ? static_cast<int>(std::ceil(wait * 1000)) : 0;
    poll(fds, 2, timeout);
    if (fds[1].revents & POLLIN) return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c.connection)) {
      handleEvent(*event);
      std::free(event);
    }
    if (c.ended) return;
    if (xcb_connection_has_error(c.connection)) {
      endWith(CaptureError(CaptureError::Case::failed, CaptureError::Step::connectionLost));
      return;
    }
    const double now = hostTimeSeconds();
    if (now < next) continue;
    takeFrame();
    next += interval;
    // After a stall, go on from now instead of catching up with a burst.
    if (next < now) next = now + interval;
  }
}

void X11ScreenStream::handleEvent(const xcb_generic_event_t& event) {
  Connection& c = *connection_;
  if (c.ownWindows && c.ownWindows->handleEvent(event)) return;
  const std::uint8_t type = event.response_type & 0x7f;
  if (type == c.damageEvent) {
    const auto& damage = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
    if (filter_.style == ContentFilter::Style::window ||
        (intersects(damage.area, c.x, c.y, c.width, c.height) &&
         (!c.ownWindows || c.ownWindows->counts(damage.area)))) {
      c.dirty = true;
    }
    return;
  }
  if (c.randrEvent != 0 && (type == c.randrEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                            type == c.randrEvent + XCB_RANDR_NOTIFY)) {
    if (!displayPresent()) sourceGone();
    return;
  }
  switch (type) {
    case XCB_DESTROY_NOTIFY:
      if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == filter_.windowID) {
        sourceGone();
      }
      return;
    case XCB_CONFIGURE_NOTIFY: {
      const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      if (configure.window != filter_.windowID) return;
      if (configure.width != c.width || configure.height != c.height ||
          configure.border_width != c.border) {
        c.width = configure.width;
        c.height = configure.height;
        c.border = configure.border_width;
        // A new size gives the window a new pixmap.
        nameWindowPixmap();
      }
      return;
    }
    case XCB_MAP_NOTIFY:
      if (reinterpret_cast<const xcb_map_notify_event_t&>(event).window == filter_.windowID) {
        nameWindowPixmap();
      }
      return;
    case XCB_UNMAP_NOTIFY:
      if (reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window == filter_.windowID) {
        releaseWindowPixmap();
      }
      return;
    default:
      return;  // errors of requests without replies, and events we did not ask for
  }
}

void X11ScreenStream::takeFrame() {
  Connection& c = *connection_;
  ScreenSample sample;
  sample.hostTime = hostTimeSeconds();
  if (filter_.style == ContentFilter::Style::window && c.pixmap == XCB_NONE) {
    sample.status = FrameStatus::blank;
    deliver(std::move(sample));
    return;
  }
  if (c.ownWindows && c.ownWindows->takeChange()) c.dirty = true;
  if (!c.dirty) {
    sample.status = FrameStatus::idle;
    deliver(std::move(sample));
    return;
  }
  const ShmSurfacePool::Surface* surface = c.pool->acquire();
  // Every picture is still with the consumer: skip this frame; the damage
  // stays, so the next one is taken.
  if (surface == nullptr) return;
  // Changes from here on belong to the next frame.
  xcb_damage_subtract(c.connection, c.damage, XCB_NONE, XCB_NONE);
  c.dirty = false;
  sample.hostTime = hostTimeSeconds();
  if (!grabInto(*surface)) {
    c.pool->release(surface);
    c.dirty = true;
    sample.status = FrameStatus::blank;
    deliver(std::move(sample));
    return;
  }
  sample.status = FrameStatus::complete;
  sample.image = c.pool->image(surface);
  deliver(std::move(sample));
}

bool X11ScreenStream::grab(xcb_drawable_t drawable, int x, int y, int width, int height,
                           xcb_shm_seg_t segment) {
  xcb_connection_t* connection = connection_->connection;
  const auto image =
      reply(connection,
            xcb_shm_get_image(connection, drawable, static_cast<std::int16_t>(x),
                              static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                              static_cast<std::uint16_t>(height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                              segment, 0),
            xcb_shm_get_image_reply);
  // 16-bit and 8-bit visuals have other pixels; they are not grabbed.
  return image && image->depth >= 24 &&
         image->size >= static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) * 4;
}

bool X11ScreenStream::grabInto(const ShmSurfacePool::Surface& surface) {
  Connection& c = *connection_;
  const int width = configuration_.width;
  const int height = configuration_.height;
  const bool window = filter_.style == ContentFilter::Style::window;
  const xcb_drawable_t drawable = window ? c.pixmap : c.drawable;
  const int x = window ? c.border : c.x;
  const int y = window ? c.border : c.y;
  // A source at most one pixel larger (the recording size is made even) is
  // cut, not scaled.
  const int extraWidth = c.width - width;
  const int extraHeight = c.height - height;
  if (extraWidth >= 0 && extraWidth <= 1 && extraHeight >= 0 && extraHeight <= 1) {
    if (!grab(drawable, x, y, width, height, surface.segment)) return false;
    if (c.ownWindows) c.ownWindows->paint(surface.pixels, width, height);
    return true;
  }
  if (c.width <= 0 || c.height <= 0) return false;
  if (!c.scratch || c.scratch->width() != c.width || c.scratch->height() != c.height) {
    c.scratch.reset();
    try {
      c.scratch = std::make_unique<ShmSurfacePool>(c.connection, 1, c.width, c.height);
    } catch (const CaptureError&) {
      return false;
    }
  }
  const ShmSurfacePool::Surface* source = c.scratch->acquire();
  if (source == nullptr) return false;
  const bool grabbed = grab(drawable, x, y, c.width, c.height, source->segment);
  if (grabbed) {
    if (c.ownWindows) c.ownWindows->paint(source->pixels, c.width, c.height);
    const QImage picture(source->pixels, c.width, c.height, c.width * 4, QImage::Format_RGB32);
    QImage target(surface.pixels, width, height, width * 4, QImage::Format_RGB32);
    drawScaledPicture(picture, target, configuration_);
  }
  c.scratch->release(source);
  return grabbed;
}

void X11ScreenStream::deliver(ScreenSample sample) {
  std::shared_ptr<ScreenCapture::Output> output = output_;
  queue_.async([output, sample = std::move(sample)]() mutable { (*output)(std::move(sample)); });
}

bool X11ScreenStream::displayPresent() {
  Connection& c = *connection_;
  auto monitors = reply(c.connection, xcb_randr_get_monitors(c.connection, c.root, 1),
                        xcb_randr_get_monitors_reply);
  if (!monitors) return true;  // no answer is no news; a lost server ends the stream anyway
  for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem > 0;
       xcb_randr_monitor_info_next(&it)) {
    if (xcb_randr_monitor_info_outputs_length(it.data) > 0 &&
        xcb_randr_monitor_info_outputs(it.data)[0] == filter_.displayID) {
      return true;
    }
  }
  return false;
}

void X11ScreenStream::sourceGone() {
  if (connection_->ended) return;
  connection_->ended = true;
  endWith(CaptureError(CaptureError::Case::sourceGone, CaptureError::Step::sourceGone));
}

void X11ScreenStream::endWith(const CaptureError& error) {
  if (didStop_) didStop_(error);
}

}  // namespace brimlet::platform::x11
