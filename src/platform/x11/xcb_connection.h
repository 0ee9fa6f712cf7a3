#pragma once

// Small owners for xcb objects and the property reads the X11 layers share.
// A connection is used by one thread at a time unless its owner says more.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brimlet::platform::x11 {

struct FreeDeleter {
  void operator()(void* pointer) const { std::free(pointer); }
};
// A reply, event or error that xcb allocated with malloc.
template <class T>
using XcbPointer = std::unique_ptr<T, FreeDeleter>;

struct ConnectionDeleter {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using XcbConnection = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

// A new connection to $DISPLAY and its default screen's root window; empty
// when there is no X server to reach.
struct Connected {
  XcbConnection connection;
  xcb_window_t root = XCB_NONE;
};
std::optional<Connected> connectToDisplay();

// Waits for the reply of a request sent with its cookie; null on an error.
template <class Reply, class Cookie>
XcbPointer<Reply> reply(xcb_connection_t* connection, Cookie cookie,
                        Reply* (*get)(xcb_connection_t*, Cookie, xcb_generic_error_t**)) {
  xcb_generic_error_t* error = nullptr;
  XcbPointer<Reply> answer(get(connection, cookie, &error));
  std::free(error);
  return answer;
}

// The atom of `name`, made when the server has none yet; XCB_NONE on failure.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name);
std::string atomName(xcb_connection_t* connection, xcb_atom_t atom);

// The bytes of a property of any 8-bit type; empty when it is missing.
std::optional<std::string> textProperty(xcb_connection_t* connection, xcb_window_t window,
                                        xcb_atom_t property);
// The 32-bit items of a property of any format-32 type; empty when missing.
std::vector<std::uint32_t> cardinalProperty(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t property, xcb_atom_t type);

}  // namespace brimlet::platform::x11
