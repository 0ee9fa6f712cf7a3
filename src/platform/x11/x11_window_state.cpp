#include "platform/x11/x11_window_state.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/x11/xcb_connection.h"

namespace brimlet::platform {

namespace {

using x11::internAtom;
using x11::reply;

// Client-message actions of _NET_WM_STATE.
constexpr std::uint32_t kRemove = 0;
constexpr std::uint32_t kAdd = 1;
// The request comes from a normal application.
constexpr std::uint32_t kSourceApplication = 1;
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

struct Target {
  xcb_connection_t* connection = nullptr;
  xcb_window_t window = XCB_NONE;
  xcb_window_t root = XCB_NONE;
  bool mapped = false;
};

std::optional<Target> targetOf(QWindow& window) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) return std::nullopt;
  Target target;
  target.connection = x11->connection();
  target.window = static_cast<xcb_window_t>(window.winId());
  const auto tree = reply(target.connection, xcb_query_tree(target.connection, target.window),
                          xcb_query_tree_reply);
  if (!tree) return std::nullopt;
  target.root = tree->root;
  const auto attributes =
      reply(target.connection, xcb_get_window_attributes(target.connection, target.window),
            xcb_get_window_attributes_reply);
  target.mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
  return target;
}

// A window manager runs when the root names a supporting window.
bool hasWindowManager(const Target& target) {
  const xcb_atom_t check = internAtom(target.connection, "_NET_SUPPORTING_WM_CHECK");
  return !x11::cardinalProperty(target.connection, target.root, check, XCB_ATOM_WINDOW).empty();
}

void sendToWindowManager(const Target& target, xcb_atom_t type,
                         std::initializer_list<std::uint32_t> data) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = target.window;
  message.type = type;
  std::copy(data.begin(), data.end(), message.data.data32);
  xcb_send_event(target.connection, 0, target.root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
}

void changeStates(QWindow& window, std::initializer_list<const char*> names, bool add) {
  const std::optional<Target> target = targetOf(window);
  if (!target) return;
  xcb_connection_t* connection = target->connection;
  const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
  std::vector<xcb_atom_t> atoms;
  for (const char* name : names) atoms.push_back(internAtom(connection, name));
  if (state == XCB_NONE || std::count(atoms.begin(), atoms.end(), XCB_NONE) > 0) return;

  // Without a window manager nobody answers the request, and the property is
  // ours to keep.
  if (!target->mapped || !hasWindowManager(*target)) {
    std::vector<std::uint32_t> held =
        x11::cardinalProperty(connection, target->window, state, XCB_ATOM_ATOM);
    for (const xcb_atom_t atom : atoms) {
      const auto at = std::find(held.begin(), held.end(), atom);
      if (add && at == held.end()) held.push_back(atom);
      if (!add && at != held.end()) held.erase(at);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, target->window, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(held.size()), held.data());
  }
  if (target->mapped) {
    // One request names at most two states.
    for (std::size_t i = 0; i < atoms.size(); i += 2) {
      const std::uint32_t second = i + 1 < atoms.size() ? atoms[i + 1] : 0;
      sendToWindowManager(*target, state,
                          {add ? kAdd : kRemove, atoms[i], second, kSourceApplication});
    }
  }
  xcb_flush(connection);
}

}  // namespace

void setSkipsTaskbar(QWindow& window, bool skip) {
  changeStates(window, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}, skip);
}

void setOnAllDesktops(QWindow& window) {
  changeStates(window, {"_NET_WM_STATE_STICKY"}, true);
  const std::optional<Target> target = targetOf(window);
  if (!target) return;
  const xcb_atom_t desktop = internAtom(target->connection, "_NET_WM_DESKTOP");
  if (desktop == XCB_NONE) return;
  if (!target->mapped || !hasWindowManager(*target)) {
    xcb_change_property(target->connection, XCB_PROP_MODE_REPLACE, target->window, desktop,
                        XCB_ATOM_CARDINAL, 32, 1, &kAllDesktops);
  }
  if (target->mapped) sendToWindowManager(*target, desktop, {kAllDesktops, kSourceApplication});
  xcb_flush(target->connection);
}

bool blendsTranslucentWindows() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) return true;
  xcb_connection_t* connection = x11->connection();
  char* host = nullptr;
  int display = 0;
  int screen = 0;
  if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) screen = 0;
  std::free(host);
  const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
  const xcb_atom_t selection = internAtom(connection, name.c_str());
  if (selection == XCB_NONE) return false;
  const auto owner = reply(connection, xcb_get_selection_owner(connection, selection),
                           xcb_get_selection_owner_reply);
  return owner && owner->owner != XCB_NONE;
}

std::vector<std::string> netWmStateNames(QWindow& window) {
  const std::optional<Target> target = targetOf(window);
  if (!target) return {};
  const xcb_atom_t state = internAtom(target->connection, "_NET_WM_STATE");
  std::vector<std::string> names;
  for (const std::uint32_t atom :
       x11::cardinalProperty(target->connection, target->window, state, XCB_ATOM_ATOM)) {
    names.push_back(x11::atomName(target->connection, atom));
  }
  return names;
}

std::optional<std::uint32_t> netWmDesktop(QWindow& window) {
  const std::optional<Target> target = targetOf(window);
  if (!target) return std::nullopt;
  const xcb_atom_t desktop = internAtom(target->connection, "_NET_WM_DESKTOP");
  const std::vector<std::uint32_t> value =
      x11::cardinalProperty(target->connection, target->window, desktop, XCB_ATOM_CARDINAL);
  if (value.empty()) return std::nullopt;
  return value.front();
}

}  // namespace brimlet::platform
