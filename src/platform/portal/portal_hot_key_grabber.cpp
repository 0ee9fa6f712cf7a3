#include "platform/portal/portal_hot_key_grabber.h"

#include <xkbcommon/xkbcommon.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QLoggingCategory>
#include <QStringList>
#include <array>
#include <cstdlib>

#include "platform/keys/keyboard_layout.h"
#include "platform/portal/portal_request.h"

namespace brimlet::platform::portal {

// One entry of the a(sa{sv}) lists of BindShortcuts.
struct Shortcut {
  QString id;
  QVariantMap options;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Shortcut& shortcut) {
  argument.beginStructure();
  argument << shortcut.id << shortcut.options;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Shortcut& shortcut) {
  argument.beginStructure();
  argument >> shortcut.id >> shortcut.options;
  argument.endStructure();
  return argument;
}

}  // namespace brimlet::platform::portal

Q_DECLARE_METATYPE(brimlet::platform::portal::Shortcut)

namespace brimlet::platform {
namespace {

Q_LOGGING_CATEGORY(portalLogger, "brimlet.hotkey")

using portal::PortalRequest;
using portal::Shortcut;

constexpr const char* kShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kSessionInterface = "org.freedesktop.portal.Session";
constexpr const char* kShortcutId = "record";

void registerTypes() {
  static const bool registered = [] {
    // The slots of D-Bus signals are found by the names of their argument
    // types, which Qt knows only once the types are registered.
    qRegisterMetaType<QDBusObjectPath>();
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
    return true;
  }();
  (void)registered;
}

// Keys the hot key names whatever the layout, by their XKB keysym names.
struct NamedKey {
  int macKeyCode;
  const char* name;
};
constexpr std::array kNamedKeys = std::to_array<NamedKey>({
    {36, "Return"},
    {48, "Tab"},
    {49, "space"},
    {51, "BackSpace"},
    {53, "Escape"},
    {117, "Delete"},
    {123, "Left"},
    {124, "Right"},
    {125, "Down"},
    {126, "Up"},
});

QString objectPathText(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
    return value.value<QDBusObjectPath>().path();
  }
  return value.toString();
}

}  // namespace

std::optional<QString> shortcutTrigger(int macKeyCode, ModifierKeys modifiers,
                                       const KeyboardLayout* layout) {
  QString key;
  for (const NamedKey& named : kNamedKeys) {
    if (named.macKeyCode == macKeyCode) key = QString::fromLatin1(named.name);
  }
  if (key.isEmpty() && layout != nullptr) {
    const std::optional<std::string> text = layout->text(macKeyCode, false);
    const QList<uint> characters = text ? QString::fromStdString(*text).toUcs4() : QList<uint>();
    if (characters.size() == 1) {
      const xkb_keysym_t symbol = xkb_utf32_to_keysym(characters.front());
      std::array<char, 64> name{};
      if (symbol != XKB_KEY_NoSymbol && xkb_keysym_get_name(symbol, name.data(), name.size()) > 0) {
        key = QString::fromLatin1(name.data());
      }
    }
  }
  if (key.isEmpty()) return std::nullopt;
  QStringList parts;
  if (modifiers.control) parts << QStringLiteral("CTRL");
  if (modifiers.alt) parts << QStringLiteral("ALT");
  if (modifiers.shift) parts << QStringLiteral("SHIFT");
  if (modifiers.super) parts << QStringLiteral("LOGO");
  parts << key;
  return parts.join(u'+');
}

PortalHotKeyGrabber::PortalHotKeyGrabber(QDBusConnection bus, QObject* parent)
    : HotKeyGrabber(parent), bus_(std::move(bus)) {
  registerTypes();
  listening_ = bus_.connect(portal::kPortalService, portal::kPortalPath, kShortcutsInterface,
                            QStringLiteral("Activated"), this,
                            SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

PortalHotKeyGrabber::~PortalHotKeyGrabber() {
  bus_.disconnect(portal::kPortalService, portal::kPortalPath, kShortcutsInterface,
                  QStringLiteral("Activated"), this,
                  SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
  closeSession();
}

std::unique_ptr<KeyboardLayout> PortalHotKeyGrabber::currentLayout() const {
  if (std::unique_ptr<KeyboardLayout> layout = KeyboardLayout::current()) return layout;
  const char* layoutName = std::getenv("XKB_DEFAULT_LAYOUT");
  const char* variant = std::getenv("XKB_DEFAULT_VARIANT");
  if (layoutName != nullptr && *layoutName != '\0') {
    if (auto layout = KeyboardLayout::fromNames(layoutName, variant ? variant : "")) return layout;
  }
  return KeyboardLayout::fromNames("us");
}

int PortalHotKeyGrabber::grab(int macKeyCode, ModifierKeys modifiers) {
  std::unique_ptr<KeyboardLayout> layout;
  if (std::none_of(kNamedKeys.begin(), kNamedKeys.end(), [macKeyCode](const NamedKey& named) {
        return named.macKeyCode == macKeyCode;
      })) {
    layout = currentLayout();
  }
  const std::optional<QString> trigger = shortcutTrigger(macKeyCode, modifiers, layout.get());
  if (!trigger || !listening_) return -1;
  closePending_ = false;
  active_ = true;
  // The same key again: the session asked for it already, or holds it.
  if (wanted_ == trigger && (request_ || !session_.isEmpty())) return 0;
  closeSession();
  wanted_ = trigger;
  createSession();
  return 0;
}

void PortalHotKeyGrabber::ungrab() {
  active_ = false;
  closePending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!closePending_) return;
        closePending_ = false;
        closeSession();
        wanted_.reset();
      },
      Qt::QueuedConnection);
}

void PortalHotKeyGrabber::ask(const QString& method, QVariantList arguments,
                              std::function<void(const QVariantMap& results)> answered) {
  request_ = new PortalRequest(bus_, kShortcutsInterface, method, std::move(arguments), this);
  connect(request_, &PortalRequest::finished, this,
          [this, method, request = request_.data(), answered = std::move(answered)](
              uint response, const QVariantMap& results, const QString& error) {
            request->deleteLater();
            if (request != request_) return;
            request_.clear();
            if (response != PortalRequest::success) {
              fail(error.isEmpty() ? QStringLiteral("%1 answered %2").arg(method).arg(response)
                                   : error);
              return;
            }
            answered(results);
          });
}

void PortalHotKeyGrabber::createSession() {
  QVariantMap options;
  options.insert(QStringLiteral("session_handle_token"), portal::newHandleToken());
  ask(QStringLiteral("CreateSession"), {options}, [this](const QVariantMap& results) {
    session_ = objectPathText(results.value(QStringLiteral("session_handle")));
    if (session_.isEmpty()) {
      fail(QStringLiteral("the portal named no session"));
      return;
    }
    bindShortcut();
  });
}

void PortalHotKeyGrabber::bindShortcut() {
  QVariantMap shortcutOptions;
  shortcutOptions.insert(QStringLiteral("description"), QStringLiteral("Start or stop recording"));
  shortcutOptions.insert(QStringLiteral("preferred_trigger"), *wanted_);
  const QList<Shortcut> shortcuts{{QString::fromLatin1(kShortcutId), shortcutOptions}};
  ask(QStringLiteral("BindShortcuts"),
      {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString(),
       QVariantMap()},
      [this](const QVariantMap& results) {
        // The answer lists the shortcuts the desktop bound; the user may
        // have left ours out.
        const QVariant listed = results.value(QStringLiteral("shortcuts"));
        if (listed.metaType() == QMetaType::fromType<QDBusArgument>()) {
          QList<Shortcut> bound;
          listed.value<QDBusArgument>() >> bound;
          if (std::none_of(bound.begin(), bound.end(), [](const Shortcut& shortcut) {
                return shortcut.id == QLatin1String(kShortcutId);
              })) {
            fail(QStringLiteral("the desktop bound no shortcut"));
            return;
          }
        }
        bound_ = true;
      });
}

void PortalHotKeyGrabber::closeSession() {
  if (request_) {
    // Closing the request cancels the session or binding it asked for.
    delete request_.data();
  }
  if (!session_.isEmpty() && bus_.isConnected()) {
    bus_.send(QDBusMessage::createMethodCall(portal::kPortalService, session_, kSessionInterface,
                                             QStringLiteral("Close")));
  }
  session_.clear();
  bound_ = false;
}

void PortalHotKeyGrabber::fail(const QString& why) {
  qCWarning(portalLogger, "The desktop portal did not bind the hot key %s: %s",
            qUtf8Printable(wanted_.value_or(QString())), qUtf8Printable(why));
  closeSession();
  wanted_.reset();
  active_ = false;
  emit refused();
}

void PortalHotKeyGrabber::onActivated(const QDBusObjectPath& session, const QString& shortcut,
                                      qulonglong, const QVariantMap&) {
  if (!active_ || !bound_ || session.path() != session_ || shortcut != QLatin1String(kShortcutId)) {
    return;
  }
  emit pressed();
}

}  // namespace brimlet::platform
