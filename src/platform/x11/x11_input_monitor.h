#pragma once

// The desktop's input on X11, through XInput2 raw events on the root window.
// Raw events reach us whichever window has the focus or a grab, and they
// include what XTest synthesises. A thread of our own reads them from a
// connection of its own; stop() wakes its poll() through an eventfd.

#include <map>
#include <optional>
#include <set>
#include <utility>

#include "platform/input_monitor.h"
#include "platform/poll_thread.h"
#include "platform/x11/xcb_connection.h"

namespace brimlet::platform::x11 {

class X11InputMonitor final : public InputMonitor {
 public:
  X11InputMonitor() = default;
  ~X11InputMonitor() override;
  X11InputMonitor(const X11InputMonitor&) = delete;
  X11InputMonitor& operator=(const X11InputMonitor&) = delete;

  bool start(Handler handler) override;
  void stop() override;

 private:
  // Everything the listening thread owns while it runs.
  struct Listener {
    XcbConnection connection;
    xcb_window_t root = XCB_NONE;
    std::uint8_t inputOpcode = 0;
    Handler handler;
    std::function<void()> lost;
    // X modifier bits of each modifier key (from the modifier mapping).
    std::map<std::uint8_t, std::uint16_t> modifierBits;
    // The X modifier state as the keys pressed since the start make it.
    std::uint16_t state = 0;
    // Modifier keys and other keys held down, to tell repeats from presses.
    std::set<std::uint8_t> heldModifiers;
    std::set<std::uint8_t> heldKeys;
    // X buttons held down, for drags.
    std::set<int> heldButtons;

    void run(int wakeFd);
    void readModifierMapping();
    void handle(const xcb_generic_event_t* event);
    void handleKey(std::uint8_t keycode, bool press, bool repeatFlag);
    void handleButton(int xButton, bool press);
    void handleMotion();
    // Reports a move the raw events did not tell of: the pointer was warped
    // (xdotool, remote desktops) or moved by a device without raw events.
    void checkPosition();
    void reportMotion(double x, double y);
    bool pointer(double& x, double& y);
    // Where the pointer was at the last reading.
    std::optional<std::pair<double, double>> lastPosition;
  };

  std::unique_ptr<Listener> listener_;
  PollThread thread_;
};

}  // namespace brimlet::platform::x11
