#pragma once

// The hot key of a Wayland session: one shortcut of the desktop portal's
// GlobalShortcuts interface, in a session of our own. The portal answers
// later (the desktop may ask the user first), so grab() only asks; a
// refusal or a missing portal arrives as refused(). The desktop may bind
// another trigger than the one preferred; its presses are the hot key's.

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "platform/hot_key_grabber.h"

namespace brimlet::platform {

namespace portal {
class PortalRequest;
}

class PortalHotKeyGrabber final : public HotKeyGrabber {
  Q_OBJECT

 public:
  // Talks to the portal on `bus` (the session bus, or a test's own).
  explicit PortalHotKeyGrabber(QDBusConnection bus, QObject* parent = nullptr);
  ~PortalHotKeyGrabber() override;

  // The layout of the X server that serves the session's X clients, else
  // the layout the XKB_DEFAULT_* variables name, else "us".
  std::unique_ptr<KeyboardLayout> currentLayout() const override;
  // 0 once the portal is asked for the key (its answer comes later), -1
  // for a key that has no name for the portal or when the bus cannot tell
  // us of presses.
  int grab(int macKeyCode, ModifierKeys modifiers) override;
  // The session, and with it the shortcut, is closed once the event loop
  // turns, unless the same key is taken again first (a new registration of
  // an unchanged key keeps the shortcut the desktop bound).
  void ungrab() override;

 private slots:
  void onActivated(const QDBusObjectPath& session, const QString& shortcut, qulonglong timestamp,
                   const QVariantMap& options);

 private:
  // Asks the portal; `answered` gets the results of a success, while this
  // is still the request under way. Anything else fails the key.
  void ask(const QString& method, QVariantList arguments,
           std::function<void(const QVariantMap& results)> answered);
  void createSession();
  void bindShortcut();
  void closeSession();
  void fail(const QString& why);

  QDBusConnection bus_;
  // The trigger asked for; none while no key is wanted.
  std::optional<QString> wanted_;
  // The session's object path once it is open.
  QString session_;
  // The request under way (session creation or binding), if any.
  QPointer<portal::PortalRequest> request_;
  bool bound_ = false;
  // Presses are passed on; false after ungrab() until the next grab().
  bool active_ = false;
  bool closePending_ = false;
  // The Activated signal reaches us.
  bool listening_ = false;
};

// The trigger text of a key for the portal ("CTRL+ALT+SHIFT+r": modifiers,
// then the key's XKB keysym name), the key a stored virtual key code; none
// for a key that types no text in `layout` and has no fixed name.
std::optional<QString> shortcutTrigger(int macKeyCode, ModifierKeys modifiers,
                                       const KeyboardLayout* layout);

}  // namespace brimlet::platform
