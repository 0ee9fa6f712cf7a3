#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "platform/keys/key_codes.h"
#include "ui/key_combo.h"

namespace brimlet {

namespace platform {
class HotKeyGrabber;
class KeyboardLayout;
}  // namespace platform

class ShortcutStore;

// The `globalRecord` shortcut as a key of the whole desktop: its presses call
// the action given at start, whichever application is in front. Once started
// it follows the shortcut store (every change of any shortcut takes the key
// again, in a later turn of the event loop) and the keyboard layout (the key
// that types the combination's character may move). Main thread only.
//
// Log category "brimlet.hotkey".
class GlobalHotKey : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool registrationFailed READ registrationFailed NOTIFY registrationFailedChanged)

 public:
  // `grabber` is none where the session offers no global keys: every
  // combination then fails to register. `store` must outlive the hot key.
  GlobalHotKey(ShortcutStore& store, std::unique_ptr<platform::HotKeyGrabber> grabber,
               QObject* parent = nullptr);
  ~GlobalHotKey() override;

  // The process-wide hot key over the shared store and this session's
  // grabber, made on first use; it goes with the application object.
  static GlobalHotKey& shared();

  // Keeps `action` for the presses (replacing an earlier one), registers the
  // active combination now and follows changes from then on.
  void start(std::function<void()> action);

  // While suspended the key is let go of (another program, or the
  // application's own windows, receive its presses) and store changes wait;
  // resuming takes the active combination again. The keyboard settings use
  // it while they read a new combination, so that pressing the current one
  // records it instead of starting a take. Suspensions nest.
  void suspend();
  void resume();
  bool isSuspended() const { return suspensions_ > 0; }

  // True when the last attempt found no key for the combination or the
  // desktop refused it; false after a success and while the hot key is off.
  bool registrationFailed() const { return registrationFailed_; }
  // The combination held now, if any.
  const std::optional<KeyCombo>& registeredCombo() const { return registered_; }

  // The stored virtual key code that registers `key`: named keys have fixed
  // codes, a character is the lowest code whose key types it, lower-cased,
  // with no modifiers in `layout`. None when no key does or there is no
  // layout.
  static std::optional<int> keyCode(const KeyCombo::Key& key,
                                    const platform::KeyboardLayout* layout);
  // Ctrl, Alt, Shift and Super for command, option, shift and control.
  static platform::ModifierKeys grabModifiers(KeyCombo::Modifiers modifiers);

 signals:
  void registrationFailedChanged(bool failed);

 private:
  void scheduleRegister();
  void registerActive();
  void registerCombo(const std::optional<KeyCombo>& combo);
  void hotKeyPressed();
  // The desktop turned down, later, the combination it had taken.
  void refused();
  void setRegistrationFailed(bool failed);

  ShortcutStore& store_;
  std::unique_ptr<platform::HotKeyGrabber> grabber_;
  std::function<void()> action_;
  std::optional<KeyCombo> registered_;
  bool registrationFailed_ = false;
  bool started_ = false;
  bool registerPending_ = false;
  int suspensions_ = 0;
};

}  // namespace brimlet
