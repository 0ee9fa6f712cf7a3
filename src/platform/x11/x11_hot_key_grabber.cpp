#include "platform/x11/x11_hot_key_grabber.h"

#include <xcb/xcb.h>
// xcb's XKB header names a field `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <QMetaObject>
#include <QSocketNotifier>
#include <array>
#include <cstdlib>

#include "platform/keys/keyboard_layout.h"
#include "platform/keys/keyboard_layout_watcher.h"

namespace brimlet::platform {
namespace {

constexpr xcb_keysym_t kNumLockKeysym = 0xff7f;
// Where Num Lock sits on nearly every X server.
constexpr std::uint16_t kUsualNumLockMask = XCB_MOD_MASK_2;

template <class Reply>
struct ReplyDeleter {
  void operator()(Reply* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyHandle = std::unique_ptr<Reply, ReplyDeleter<Reply>>;

std::array<std::uint16_t, 4> lockVariants(std::uint16_t numLock) {
  return {0, XCB_MOD_MASK_LOCK, numLock, static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock)};
}

}  // namespace

void X11HotKeyGrabber::ConnectionDeleter::operator()(xcb_connection_t* connection) const {
  xcb_disconnect(connection);
}

X11HotKeyGrabber::X11HotKeyGrabber(QObject* parent) : HotKeyGrabber(parent) {
  int screenNumber = 0;
  connection_.reset(xcb_connect(nullptr, &screenNumber));
  if (!connection_ || xcb_connection_has_error(connection_.get())) {
    connection_.reset();
    return;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_.get()));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) {
    connection_.reset();
    return;
  }
  root_ = screens.data->root;

  // Without XKB a held key repeats as releases and presses; each repeat then
  // counts as a press, which is all that is lost.
  const ReplyHandle<xcb_xkb_use_extension_reply_t> xkb(xcb_xkb_use_extension_reply(
      connection_.get(), xcb_xkb_use_extension(connection_.get(), 1, 0), nullptr));
  if (xkb && xkb->supported) {
    constexpr std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    std::free(xcb_xkb_per_client_flags_reply(
        connection_.get(),
        xcb_xkb_per_client_flags(connection_.get(), XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0),
        nullptr));
  }

  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_.get()),
                                                QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &X11HotKeyGrabber::readEvents);
  watcher_ = std::make_unique<KeyboardLayoutWatcher>();
  connect(watcher_.get(), &KeyboardLayoutWatcher::layoutChanged, this,
          &HotKeyGrabber::layoutChanged);
}

X11HotKeyGrabber::~X11HotKeyGrabber() {
  if (connection_) ungrab();
}

std::unique_ptr<KeyboardLayout> X11HotKeyGrabber::currentLayout() const {
  return KeyboardLayout::current();
}

std::uint16_t X11HotKeyGrabber::numLockMask() const {
  xcb_connection_t* connection = connection_.get();
  const ReplyHandle<xcb_get_modifier_mapping_reply_t> modifierMap(
      xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  const ReplyHandle<xcb_get_keyboard_mapping_reply_t> keyMap(xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr));
  if (!modifierMap || !keyMap || keyMap->keysyms_per_keycode == 0) return kUsualNumLockMask;

  const xcb_keycode_t* modifierKeys = xcb_get_modifier_mapping_keycodes(modifierMap.get());
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(keyMap.get());
  const int keysymCount = xcb_get_keyboard_mapping_keysyms_length(keyMap.get());
  const int perModifier = modifierMap->keycodes_per_modifier;
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int slot = 0; slot < perModifier; ++slot) {
      const xcb_keycode_t keycode = modifierKeys[modifier * perModifier + slot];
      if (keycode < setup->min_keycode) continue;
      const int first = (keycode - setup->min_keycode) * keyMap->keysyms_per_keycode;
      for (int level = 0; level < keyMap->keysyms_per_keycode; ++level) {
        if (first + level < keysymCount && keysyms[first + level] == kNumLockKeysym) {
          return static_cast<std::uint16_t>(1 << modifier);
        }
      }
    }
  }
  return kUsualNumLockMask;
}

int X11HotKeyGrabber::grab(int macKeyCode, ModifierKeys modifiers) {
  ungrab();
  // A connection the server closed answers every check with no error.
  if (!connection_ || xcb_connection_has_error(connection_.get())) return -1;
  const std::optional<int> keycode = xKeycodeFromMacKeyCode(macKeyCode);
  if (!keycode || *keycode < 8 || *keycode > 255) return -1;
  xcb_connection_t* connection = connection_.get();
  const auto key = static_cast<std::uint8_t>(*keycode);
  modifiers.capsLock = false;
  const std::uint16_t mask = xStateFromMacFlags(macFlagsFromModifiers(modifiers));
  const std::uint16_t numLock = numLockMask();

  std::array<xcb_void_cookie_t, 4> cookies{};
  const std::array<std::uint16_t, 4> variants = lockVariants(numLock);
  for (std::size_t i = 0; i < variants.size(); ++i) {
    cookies[i] =
        xcb_grab_key_checked(connection, 0, root_, static_cast<std::uint16_t>(mask | variants[i]),
                             key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  }
  int status = 0;
  for (const xcb_void_cookie_t cookie : cookies) {
    if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
      if (status == 0) status = error->error_code;
      std::free(error);
    }
  }
  if (status == 0 && xcb_connection_has_error(connection)) status = -1;
  if (status != 0) {
    // Some of the four may have been taken; none must stay.
    ungrabVariants(key, mask, numLock);
  } else {
    keycode_ = key;
    modifiers_ = mask;
    numLock_ = numLock;
  }
  // The round trips may have queued events that the socket will not announce
  // again.
  QMetaObject::invokeMethod(this, &X11HotKeyGrabber::readEvents, Qt::QueuedConnection);
  return status;
}

void X11HotKeyGrabber::ungrab() {
  if (keycode_ == 0) return;
  ungrabVariants(keycode_, modifiers_, numLock_);
  keycode_ = 0;
  keyDown_ = false;
}

void X11HotKeyGrabber::ungrabVariants(std::uint8_t keycode, std::uint16_t modifiers,
                                      std::uint16_t numLock) {
  for (const std::uint16_t variant : lockVariants(numLock)) {
    xcb_ungrab_key(connection_.get(), keycode, root_,
                   static_cast<std::uint16_t>(modifiers | variant));
  }
  xcb_flush(connection_.get());
}

void X11HotKeyGrabber::readEvents() {
  if (!connection_) return;
  int presses = 0;
  // The locks do not tell one combination from another.
  const auto locks = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock_);
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_.get())) {
    const auto type = event->response_type & 0x7f;
    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
      const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
      if (keycode_ != 0 && key->detail == keycode_) {
        if (type == XCB_KEY_RELEASE) {
          keyDown_ = false;
        } else if (!keyDown_ && (key->state & 0xff & ~locks) == modifiers_) {
          keyDown_ = true;
          ++presses;
        }
      }
    }
    std::free(event);
  }
  if (xcb_connection_has_error(connection_.get())) notifier_->setEnabled(false);
  for (int i = 0; i < presses; ++i) emit pressed();
}

}  // namespace brimlet::platform
