#include "platform/x11/x11_input_monitor.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/xinput.h>

#include <array>
#include <cerrno>
#include <chrono>

#include "platform/keys/key_codes.h"
#include "platform/keys/pointer_buttons.h"

namespace brimlet::platform::x11 {
namespace {

// Modifier bits that stand for a stored flag. Keys of the other modifiers
// (Num Lock on Mod2, Level 5 on Mod5) are ordinary keys in recordings.
constexpr std::uint16_t kFlagModifiers =
    kXShiftMask | kXLockMask | kXControlMask | kXMod1Mask | kXMod4Mask;

// From XInput 2.1 on, raw events of the master devices reach the root
// window whatever grabs or focus say.
bool selectRawEvents(xcb_connection_t* connection, xcb_window_t root, std::uint8_t& opcode) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
  if (extension == nullptr || !extension->present) return false;
  opcode = extension->major_opcode;
  const auto version = reply(connection, xcb_input_xi_query_version(connection, 2, 2),
                             xcb_input_xi_query_version_reply);
  if (!version || version->major_version < 2 ||
      (version->major_version == 2 && version->minor_version < 1)) {
    return false;
  }
  struct {
    xcb_input_event_mask_t head;
    std::uint32_t bits;
  } mask{};
  mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
  mask.head.mask_len = 1;
  mask.bits = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
              XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
              XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE | XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
  XcbPointer<xcb_generic_error_t> error(xcb_request_check(
      connection, xcb_input_xi_select_events_checked(connection, root, 1, &mask.head)));
  return error == nullptr;
}

}  // namespace

X11InputMonitor::~X11InputMonitor() { stop(); }

bool X11InputMonitor::start(Handler handler) {
  stop();
  std::optional<Connected> connected = connectToDisplay();
  if (!connected) return false;
  auto listener = std::make_unique<Listener>();
  listener->connection = std::move(connected->connection);
  listener->root = connected->root;
  if (!selectRawEvents(listener->connection.get(), listener->root, listener->inputOpcode)) {
    return false;
  }
  listener->readModifierMapping();
  if (const auto pointer = reply(listener->connection.get(),
                                 xcb_query_pointer(listener->connection.get(), listener->root),
                                 xcb_query_pointer_reply)) {
    listener->state = pointer->mask & kFlagModifiers;
  }
  listener->handler = std::move(handler);
  listener->lost = [this] { reportLost(); };
  if (!thread_.start([listener = listener.get()](int wakeFd) { listener->run(wakeFd); })) {
    return false;
  }
  listener_ = std::move(listener);
  return true;
}

void X11InputMonitor::stop() {
  thread_.stop();
  listener_.reset();
}

void X11InputMonitor::Listener::run(int wakeFd) {
  pthread_setname_np(pthread_self(), "Brimlet.Input");
  xcb_connection_t* c = connection.get();
  std::array<pollfd, 2> fds{{{xcb_get_file_descriptor(c), POLLIN, 0}, {wakeFd, POLLIN, 0}}};
  // Raw events miss warps of the pointer; its position is read this often
  // besides, so that those moves are recorded too.
  constexpr auto kPositionCheck = std::chrono::milliseconds(16);
  auto nextCheck = std::chrono::steady_clock::now();
  for (;;) {
    while (XcbPointer<xcb_generic_event_t> event{xcb_poll_for_event(c)}) handle(event.get());
    // The server went away or broke the connection: nothing more will come.
    if (xcb_connection_has_error(c)) {
      lost();
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextCheck) {
      checkPosition();
      nextCheck = now + kPositionCheck;
      continue;  // the check may have queued events
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextCheck - now);
    if (poll(fds.data(), fds.size(), static_cast<int>(wait.count())) < 0 && errno != EINTR) return;
    if (fds[1].revents != 0) return;
  }
}

void X11InputMonitor::Listener::readModifierMapping() {
  modifierBits.clear();
  const auto mapping = reply(connection.get(), xcb_get_modifier_mapping(connection.get()),
                             xcb_get_modifier_mapping_reply);
  if (!mapping) return;
  const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
  const int perModifier = mapping->keycodes_per_modifier;
  for (int modifier = 0; modifier < 8; ++modifier) {
    const auto bit = static_cast<std::uint16_t>(1u << modifier);
    if ((bit & kFlagModifiers) == 0) continue;
    for (int i = 0; i < perModifier; ++i) {
      const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
      if (keycode != 0) modifierBits[keycode] |= bit;
    }
  }
}

void X11InputMonitor::Listener::handle(const xcb_generic_event_t* event) {
  const std::uint8_t type = event->response_type & 0x7f;
  if (type == XCB_MAPPING_NOTIFY) {
    readModifierMapping();
    return;
  }
  if (type != XCB_GE_GENERIC) return;
  const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
  if (generic->extension != inputOpcode) return;
  switch (generic->event_type) {
    case XCB_INPUT_RAW_KEY_PRESS:
    case XCB_INPUT_RAW_KEY_RELEASE: {
      const auto* key = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
      handleKey(static_cast<std::uint8_t>(key->detail),
                generic->event_type == XCB_INPUT_RAW_KEY_PRESS,
                (key->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT) != 0);
      break;
    }
    case XCB_INPUT_RAW_BUTTON_PRESS:
    case XCB_INPUT_RAW_BUTTON_RELEASE: {
      const auto* button = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
      handleButton(static_cast<int>(button->detail),
                   generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS);
      break;
    }
    case XCB_INPUT_RAW_MOTION:
      handleMotion();
      break;
    default:
      break;
  }
}

bool X11InputMonitor::Listener::pointer(double& x, double& y) {
  const auto answer =
      reply(connection.get(), xcb_query_pointer(connection.get(), root), xcb_query_pointer_reply);
  if (!answer) return false;
  x = answer->root_x;
  y = answer->root_y;
  lastPosition = std::pair{x, y};
  return true;
}

void X11InputMonitor::Listener::handleKey(std::uint8_t keycode, bool press, bool repeatFlag) {
  const std::optional<int> keyCode = macKeyCodeFromXKeycode(keycode);
  DesktopInput input;
  if (!pointer(input.x, input.y)) return;
  const auto modifier = modifierBits.find(keycode);
  if (modifier != modifierBits.end()) {
    // Modifier state is kept from the key events themselves: asking the
    // server would give its state of now, after keys still in our queue.
    const std::uint16_t bits = modifier->second;
    if (press) {
      if (heldModifiers.contains(keycode)) return;  // a held modifier repeats nothing
      heldModifiers.insert(keycode);
      if ((bits & kXLockMask) != 0) {
        state ^= kXLockMask;
      }
      state |= static_cast<std::uint16_t>(bits & ~kXLockMask);
    } else {
      heldModifiers.erase(keycode);
      if (bits == kXLockMask) return;  // Caps Lock changes the flags when pressed only
      std::uint16_t stillHeld = 0;
      for (const std::uint8_t held : heldModifiers) stillHeld |= modifierBits[held];
      const auto after = static_cast<std::uint16_t>(state & (~(bits & ~kXLockMask) | stillHeld));
      // Synthetic input (XTest) releases modifiers that are not down; a
      // release that changes nothing is no change of the flags.
      if (after == state) return;
      state = after;
    }
    if (!keyCode) return;
    input.type = DesktopInput::Type::flagsChanged;
  } else {
    if (press) {
      input.autorepeat = repeatFlag || heldKeys.contains(keycode);
      heldKeys.insert(keycode);
    } else {
      heldKeys.erase(keycode);
    }
    if (!keyCode) return;
    input.type = press ? DesktopInput::Type::keyDown : DesktopInput::Type::keyUp;
  }
  input.keyCode = *keyCode;
  input.flags = macFlagsFromXState(state);
  handler(input);
}

void X11InputMonitor::Listener::handleButton(int xButton, bool press) {
  DesktopInput input;
  if (const std::optional<ScrollDelta> scroll = scrollDeltaFromXButton(xButton)) {
    if (!press || !pointer(input.x, input.y)) return;
    input.type = DesktopInput::Type::scroll;
    input.scrollX = scroll->x;
    input.scrollY = scroll->y;
    handler(input);
    return;
  }
  const std::optional<int> button = macButtonFromXButton(xButton);
  if (!button) return;
  if (press) {
    heldButtons.insert(*button);
  } else {
    heldButtons.erase(*button);
  }
  if (!pointer(input.x, input.y)) return;
  input.type = press ? DesktopInput::Type::buttonDown : DesktopInput::Type::buttonUp;
  input.button = *button;
  handler(input);
}

void X11InputMonitor::Listener::handleMotion() {
  double x = 0;
  double y = 0;
  if (pointer(x, y)) reportMotion(x, y);
}

void X11InputMonitor::Listener::checkPosition() {
  const std::optional<std::pair<double, double>> before = lastPosition;
  double x = 0;
  double y = 0;
  if (!pointer(x, y) || !before || *before == std::pair{x, y}) return;
  reportMotion(x, y);
}

void X11InputMonitor::Listener::reportMotion(double x, double y) {
  DesktopInput input;
  input.x = x;
  input.y = y;
  if (heldButtons.empty()) {
    input.type = DesktopInput::Type::move;
  } else {
    input.type = DesktopInput::Type::drag;
    input.button = *heldButtons.begin();
  }
  handler(input);
}

}  // namespace brimlet::platform::x11
