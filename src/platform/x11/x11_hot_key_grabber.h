#pragma once

#include <cstdint>
#include <memory>

#include "platform/hot_key_grabber.h"

class QSocketNotifier;
struct xcb_connection_t;

namespace brimlet::platform {

class KeyboardLayoutWatcher;

// A hot key as passive key grabs on the root window of the X server named by
// $DISPLAY, on a connection of its own whose events are read on the thread
// that made it (which must run an event loop). The key is grabbed four
// times, with and without Lock and the Num Lock modifier, so that it works
// whatever those locks are. Held keys repeat without releases (XKB's
// detectable auto-repeat), so one long press is one press.
class X11HotKeyGrabber final : public HotKeyGrabber {
  Q_OBJECT

 public:
  explicit X11HotKeyGrabber(QObject* parent = nullptr);
  ~X11HotKeyGrabber() override;

  // False without a display: then every grab fails with -1.
  bool isConnected() const { return connection_ != nullptr; }

  std::unique_ptr<KeyboardLayout> currentLayout() const override;
  int grab(int macKeyCode, ModifierKeys modifiers) override;
  void ungrab() override;

 private:
  // The modifier bit that Num Lock sets in this server's key map.
  std::uint16_t numLockMask() const;
  void ungrabVariants(std::uint8_t keycode, std::uint16_t modifiers, std::uint16_t numLock);
  void readEvents();

  struct ConnectionDeleter {
    void operator()(xcb_connection_t* connection) const;
  };
  std::unique_ptr<xcb_connection_t, ConnectionDeleter> connection_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::unique_ptr<KeyboardLayoutWatcher> watcher_;
  std::uint32_t root_ = 0;

  // The key held by the grabs; keycode 0 while none is.
  std::uint8_t keycode_ = 0;
  std::uint16_t modifiers_ = 0;
  std::uint16_t numLock_ = 0;
  bool keyDown_ = false;
};

}  // namespace brimlet::platform
