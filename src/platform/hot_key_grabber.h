#pragma once

// A system-wide hot key: one key with its modifiers, taken from the whole
// desktop so that its presses reach this application whichever window is in
// front.

#include <QObject>
#include <memory>

#include "platform/keys/key_codes.h"

namespace brimlet::platform {

class KeyboardLayout;

// Main thread only: presses and layout changes are signalled there.
class HotKeyGrabber : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // The layout the desktop types with now; none when it cannot be read.
  virtual std::unique_ptr<KeyboardLayout> currentLayout() const = 0;

  // Takes the key (a stored virtual key code, key_codes.h) with exactly
  // these modifiers, whatever the state of Caps Lock and Num Lock, in place
  // of any key taken before. Gives 0 on success; otherwise nothing is held
  // and the result is the desktop's error code (for example the one for a
  // key another program holds) or -1 when the key cannot be taken here.
  // Blocks on the round trips to the display server.
  virtual int grab(int macKeyCode, ModifierKeys modifiers) = 0;
  // Lets go of the key taken, if any.
  virtual void ungrab() = 0;

 signals:
  // Once per press of the key taken; holding it down or letting go of it
  // signals nothing.
  void pressed();
  // The desktop's keyboard layout changed: the key that types a character
  // may be another one now.
  void layoutChanged();
  // The desktop refused, after grab() had given 0, the key it was asked
  // for (desktops that answer later, after asking the user): nothing is
  // held.
  void refused();
};

// The grabber of this session: X11 when the application runs on an X
// server; on Wayland the desktop portal's global shortcuts, where a refusal
// or a missing portal arrives as refused(). None without a display (X11) or
// without a session bus (Wayland).
std::unique_ptr<HotKeyGrabber> makeHotKeyGrabber();

}  // namespace brimlet::platform
