#pragma once

// Listening to the mouse and keyboard of the whole desktop, whichever
// window has the focus. Events come already in the stored units: global
// screen points from the desktop's top left, stored button numbers, macOS
// virtual key codes and modifier flags (platform/keys).

#include <cstdint>
#include <functional>
#include <memory>

namespace brimlet::platform {

struct DesktopInput {
  enum class Type { move, drag, buttonDown, buttonUp, scroll, keyDown, keyUp, flagsChanged };

  Type type = Type::move;
  // Where the pointer is: every type carries it.
  double x = 0;
  double y = 0;
  // Buttons and drags: the button (for a drag the lowest held one).
  int button = 0;
  // Scrolls: points, positive up and left.
  double scrollX = 0;
  double scrollY = 0;
  // Keys and modifier changes: the key and the modifier flags after it.
  int keyCode = 0;
  std::uint64_t flags = 0;
  // A key press the keyboard repeats while the key is held.
  bool autorepeat = false;

  bool operator==(const DesktopInput&) const = default;
};

class InputMonitor {
 public:
  // Runs on the monitor's own thread, one event at a time.
  using Handler = std::function<void(const DesktopInput&)>;

  virtual ~InputMonitor() = default;
  // Starts listening on a thread of the monitor's own and returns once it
  // listens; false, with no thread left running, when the desktop's input
  // cannot be listened to. Starting a started monitor restarts it.
  virtual bool start(Handler handler) = 0;
  // Ends listening; when it returns the handler is no longer called. Does
  // nothing when not started.
  virtual void stop() = 0;

  // Called once, on the monitor's thread, when the desktop's input can no
  // longer be read while listening (the display server's connection broke):
  // nothing more comes until the next start. Set before start.
  void setOnLost(std::function<void()> lost) { onLost_ = std::move(lost); }

 protected:
  void reportLost() const {
    if (onLost_) onLost_();
  }

 private:
  std::function<void()> onLost_;
};

// The monitor of the desktop this process runs on: XInput2 raw events on
// X11; on Wayland the kernel's input devices, with the pointer's place
// published by the screen stream (published_pointer.h).
std::unique_ptr<InputMonitor> makeDesktopInputMonitor();

}  // namespace brimlet::platform
