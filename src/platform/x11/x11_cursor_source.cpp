#include "platform/x11/x11_cursor_source.h"

#include <xcb/xfixes.h>

#include <cstring>

namespace brimlet::platform::x11 {

std::unique_ptr<X11CursorSource> X11CursorSource::open() {
  std::optional<Connected> connected = connectToDisplay();
  if (!connected) return nullptr;
  xcb_connection_t* c = connected->connection.get();
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xfixes_id);
  if (extension == nullptr || !extension->present) return nullptr;
  // The version must be asked before any other XFixes request.
  const auto version = reply(c, xcb_xfixes_query_version(c, 4, 0), xcb_xfixes_query_version_reply);
  if (!version || version->major_version < 1) return nullptr;
  xcb_xfixes_select_cursor_input(c, connected->root, XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
  xcb_flush(c);
  std::unique_ptr<X11CursorSource> source(new X11CursorSource);
  source->connection_ = std::move(connected->connection);
  source->firstXfixesEvent_ = extension->first_event;
  return source;
}

std::optional<CursorImage> X11CursorSource::currentCursor() {
  xcb_connection_t* c = connection_.get();
  bool changed = !cached_;
  while (XcbPointer<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
    if ((event->response_type & 0x7f) == firstXfixesEvent_ + XCB_XFIXES_CURSOR_NOTIFY) {
      changed = true;
    }
  }
  if (xcb_connection_has_error(c)) return std::nullopt;
  if (!changed) return cached_;

  const auto answer = reply(c, xcb_xfixes_get_cursor_image(c), xcb_xfixes_get_cursor_image_reply);
  if (!answer || answer->width == 0 || answer->height == 0) {
    cached_.reset();
    return std::nullopt;
  }
  // XFixes gives premultiplied ARGB, one 32-bit word per pixel, in the
  // byte order of this machine: QImage's ARGB32 layout.
  QImage premultiplied(answer->width, answer->height, QImage::Format_ARGB32_Premultiplied);
  const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(answer.get());
  for (int row = 0; row < answer->height; ++row) {
    std::memcpy(premultiplied.scanLine(row), pixels + row * answer->width,
                static_cast<std::size_t>(answer->width) * 4);
  }
  cached_ = CursorImage{premultiplied.convertToFormat(QImage::Format_RGBA8888), answer->xhot,
                        answer->yhot, answer->cursor_serial};
  return cached_;
}

}  // namespace brimlet::platform::x11
