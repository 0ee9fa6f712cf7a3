#include "platform/keys/keyboard_layout_watcher.h"

#include <xcb/xcb.h>
// xcb's XKB header names a field `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

#include <QSocketNotifier>
#include <cstdlib>

namespace brimlet::platform {

void KeyboardLayoutWatcher::ConnectionDeleter::operator()(xcb_connection_t* connection) const {
  xcb_disconnect(connection);
}

KeyboardLayoutWatcher::KeyboardLayoutWatcher(QObject* parent) : QObject(parent) {
  connection_.reset(xcb_connect(nullptr, nullptr));
  if (!connection_ || xcb_connection_has_error(connection_.get())) {
    connection_.reset();
    return;
  }
  if (!xkb_x11_setup_xkb_extension(
          connection_.get(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
          XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkbEventBase_, nullptr)) {
    connection_.reset();
    return;
  }
  const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection_.get());
  if (device < 0) {
    connection_.reset();
    return;
  }

  constexpr std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                   XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
  constexpr std::uint16_t mapParts =
      XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
  // Only group changes of the state matter; modifier presses would otherwise
  // wake us on every Shift.
  xcb_xkb_select_events_details_t details{};
  details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
  details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
  details.affectState = XCB_XKB_STATE_PART_GROUP_STATE;
  details.stateDetails = XCB_XKB_STATE_PART_GROUP_STATE;
  xcb_generic_error_t* error = xcb_request_check(
      connection_.get(),
      xcb_xkb_select_events_aux_checked(connection_.get(), static_cast<std::uint16_t>(device),
                                        events, 0, 0, mapParts, mapParts, &details));
  if (error != nullptr) {
    std::free(error);
    connection_.reset();
    return;
  }

  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_.get()),
                                                QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &KeyboardLayoutWatcher::readEvents);
}

KeyboardLayoutWatcher::~KeyboardLayoutWatcher() = default;

bool KeyboardLayoutWatcher::isWatching() const { return notifier_ && notifier_->isEnabled(); }

void KeyboardLayoutWatcher::readEvents() {
  bool changed = false;
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_.get())) {
    if ((event->response_type & 0x7f) == xkbEventBase_) {
      // Every XKB event carries its own type in the second byte.
      const auto xkbType = reinterpret_cast<const std::uint8_t*>(event)[1];
      changed = changed || xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY ||
                xkbType == XCB_XKB_MAP_NOTIFY || xkbType == XCB_XKB_STATE_NOTIFY;
    }
    std::free(event);
  }
  if (xcb_connection_has_error(connection_.get())) {
    // The server went away; nothing more will come. The notifier is only
    // disabled, since it is the sender of the signal being handled.
    notifier_->setEnabled(false);
  }
  if (changed) emit layoutChanged();
}

}  // namespace brimlet::platform
