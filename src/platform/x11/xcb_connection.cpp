#include "platform/x11/xcb_connection.h"

#include <cstring>

namespace brimlet::platform::x11 {

std::optional<Connected> connectToDisplay() {
  if (std::getenv("DISPLAY") == nullptr) return std::nullopt;
  int screenNumber = 0;
  XcbConnection connection(xcb_connect(nullptr, &screenNumber));
  if (!connection || xcb_connection_has_error(connection.get())) return std::nullopt;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) return std::nullopt;
  return Connected{std::move(connection), screens.data->root};
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
  const auto answer =
      reply(connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            xcb_intern_atom_reply);
  return answer ? answer->atom : XCB_NONE;
}

std::string atomName(xcb_connection_t* connection, xcb_atom_t atom) {
  const auto answer =
      reply(connection, xcb_get_atom_name(connection, atom), xcb_get_atom_name_reply);
  if (!answer) return {};
  return std::string(xcb_get_atom_name_name(answer.get()),
                     static_cast<std::size_t>(xcb_get_atom_name_name_length(answer.get())));
}

std::optional<std::string> textProperty(xcb_connection_t* connection, xcb_window_t window,
                                        xcb_atom_t property) {
  if (property == XCB_NONE) return std::nullopt;
  // 64 KiB is far beyond any title; a longer one is cut, not refused.
  const auto answer =
      reply(connection,
            xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 16384),
            xcb_get_property_reply);
  if (!answer || answer->type == XCB_NONE || answer->format != 8) return std::nullopt;
  const auto* bytes = static_cast<const char*>(xcb_get_property_value(answer.get()));
  return std::string(bytes, static_cast<std::size_t>(xcb_get_property_value_length(answer.get())));
}

std::vector<std::uint32_t> cardinalProperty(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t property, xcb_atom_t type) {
  if (property == XCB_NONE) return {};
  const auto answer =
      reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 1u << 16),
            xcb_get_property_reply);
  if (!answer || answer->format != 32 || answer->type == XCB_NONE) return {};
  const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(answer.get()));
  const auto count = static_cast<std::size_t>(xcb_get_property_value_length(answer.get())) / 4;
  return std::vector<std::uint32_t>(items, items + count);
}

}  // namespace brimlet::platform::x11
