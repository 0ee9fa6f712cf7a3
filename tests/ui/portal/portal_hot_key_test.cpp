#include "platform/portal/portal_hot_key_grabber.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <functional>

#include "platform/keys/keyboard_layout.h"
#include "private_bus.h"
#include "support/memory_defaults.h"
#include "ui/global_hot_key.h"
#include "ui/shortcut_store.h"

namespace brimlet::testing {

// One entry of the portal's a(sa{sv}) shortcut lists.
struct BoundShortcut {
  QString id;
  QVariantMap options;
};

QDBusArgument& operator<<(QDBusArgument& argument, const BoundShortcut& shortcut) {
  argument.beginStructure();
  argument << shortcut.id << shortcut.options;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, BoundShortcut& shortcut) {
  argument.beginStructure();
  argument >> shortcut.id >> shortcut.options;
  argument.endStructure();
  return argument;
}

}  // namespace brimlet::testing

Q_DECLARE_METATYPE(brimlet::testing::BoundShortcut)

namespace brimlet {
namespace {

using testing::BoundShortcut;

constexpr const char* kShortcuts = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

// Runs the event loop until `done`, giving up after a few seconds.
bool eventually(const std::function<bool()>& done) {
  QDeadlineTimer deadline(5000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// The portal's GlobalShortcuts as far as the hot key uses it: sessions,
// one binding per session answered with `bindResponse`, and Activated on
// demand. It notes every call it gets.
class FakePortal final : public QDBusVirtualObject {
 public:
  explicit FakePortal(QDBusConnection bus) : bus_(std::move(bus)) {
    qDBusRegisterMetaType<BoundShortcut>();
    qDBusRegisterMetaType<QList<BoundShortcut>>();
    bus_.registerVirtualObject(kPortalPath, this, QDBusConnection::SubPath);
    bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
  }
  ~FakePortal() override { bus_.unregisterObject(kPortalPath, QDBusConnection::UnregisterTree); }

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString member = message.member();
    if (message.interface() == QLatin1String("org.freedesktop.portal.Session") &&
        member == QLatin1String("Close")) {
      calls << QStringLiteral("Close ") + message.path();
      connection.send(message.createReply());
      return true;
    }
    if (message.interface() != QLatin1String(kShortcuts)) return false;
    const QList<QVariant> arguments = message.arguments();
    const auto options = qdbus_cast<QVariantMap>(arguments.last());
    QString sender = message.service().mid(1).replace(u'.', u'_');
    const QString request =
        QStringLiteral("%1/request/%2/%3")
            .arg(kPortalPath, sender, options.value(QStringLiteral("handle_token")).toString());
    connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    QVariantMap results;
    uint response = 0;
    if (member == QLatin1String("CreateSession")) {
      const QString session =
          QStringLiteral("%1/session/%2/%3")
              .arg(kPortalPath, sender,
                   options.value(QStringLiteral("session_handle_token")).toString());
      calls << QStringLiteral("CreateSession");
      sessions << session;
      results.insert(QStringLiteral("session_handle"),
                     QVariant::fromValue(QDBusObjectPath(session)));
    } else if (member == QLatin1String("BindShortcuts")) {
      QString call =
          QStringLiteral("BindShortcuts ") + qdbus_cast<QDBusObjectPath>(arguments.at(0)).path();
      const auto asked = qdbus_cast<QList<BoundShortcut>>(arguments.at(1));
      for (const BoundShortcut& shortcut : asked) {
        call +=
            QStringLiteral(" %1 \"%2\" %3")
                .arg(shortcut.id, shortcut.options.value(QStringLiteral("description")).toString(),
                     shortcut.options.value(QStringLiteral("preferred_trigger")).toString());
      }
      calls << call;
      response = bindResponse;
      // The desktop answers with what it bound: all that was asked for, or
      // nothing when the user left it out.
      results.insert(QStringLiteral("shortcuts"),
                     QVariant::fromValue(bindsNothing ? QList<BoundShortcut>() : asked));
    } else {
      return true;
    }
    QDBusMessage answer = QDBusMessage::createSignal(
        request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    answer << response << results;
    connection.send(answer);
    return true;
  }

  void activate(const QString& session, const QString& shortcut) {
    QDBusMessage signal =
        QDBusMessage::createSignal(kPortalPath, kShortcuts, QStringLiteral("Activated"));
    signal << QVariant::fromValue(QDBusObjectPath(session)) << shortcut
           << QVariant::fromValue(qulonglong(1)) << QVariantMap();
    bus_.send(signal);
  }

  uint bindResponse = 0;
  bool bindsNothing = false;
  QStringList calls;
  QStringList sessions;

 private:
  QDBusConnection bus_;
};

class PortalHotKey : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(bus_.address().isEmpty()) << "no dbus-daemon"; }

  std::unique_ptr<GlobalHotKey> makeHotKey() {
    auto hotKey = std::make_unique<GlobalHotKey>(
        store_, std::make_unique<platform::PortalHotKeyGrabber>(bus_.connect("brimlet")));
    hotKey->start([this] { ++presses_; });
    return hotKey;
  }

  testing::PrivateBus bus_;
  testing::MemoryDefaults defaults_;
  ShortcutStore store_{defaults_};
  int presses_ = 0;
};

TEST_F(PortalHotKey, WithoutThePortalTheRegistrationFails) {
  const auto hotKey = makeHotKey();
  EXPECT_TRUE(eventually([&] { return hotKey->registrationFailed(); }));
  EXPECT_EQ(hotKey->registeredCombo(), std::nullopt);
}

TEST_F(PortalHotKey, BindsTheShortcutAndItsActivationsArePresses) {
  FakePortal portal(bus_.connect("portal"));
  const auto hotKey = makeHotKey();
  ASSERT_TRUE(eventually([&] { return portal.calls.size() == 2; }))
      << portal.calls.join('\n').toStdString();
  ASSERT_EQ(portal.sessions.size(), 1);
  const QString session = portal.sessions.front();
  EXPECT_EQ(portal.calls,
            (QStringList{QStringLiteral("CreateSession"),
                         QStringLiteral("BindShortcuts ") + session +
                             " record \"Start or stop recording\" CTRL+ALT+SHIFT+r"}));
  EXPECT_FALSE(hotKey->registrationFailed());

  // Presses of our shortcut in our session only.
  portal.activate(session, "record");
  portal.activate(session, "other");
  portal.activate(session + "x", "record");
  portal.activate(session, "record");
  EXPECT_TRUE(eventually([&] { return presses_ >= 2; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(presses_, 2);

  // A change of another shortcut registers the unchanged key again: the
  // session stays, and the desktop is not asked again.
  ASSERT_EQ(store_.set(KeyCombo{KeyCombo::Key::character("b"), KeyCombo::Modifiers{0}},
                       EditableShortcut::addBlock),
            std::nullopt);
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  EXPECT_EQ(portal.calls.size(), 2);

  // Switching the hot key off closes the session; its presses do nothing.
  store_.clear(EditableShortcut::globalRecord);
  ASSERT_TRUE(eventually([&] { return portal.calls.size() == 3; }));
  EXPECT_EQ(portal.calls.back(), QStringLiteral("Close ") + session);
  portal.activate(session, "record");
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  EXPECT_EQ(presses_, 2);
  EXPECT_FALSE(hotKey->registrationFailed());
}

TEST_F(PortalHotKey, ADesktopThatTurnsTheShortcutDownFailsTheRegistration) {
  FakePortal portal(bus_.connect("portal"));
  // The user cancelled the desktop's dialog, or confirmed it without our
  // shortcut.
  for (const bool cancelled : {true, false}) {
    portal.calls.clear();
    portal.sessions.clear();
    portal.bindResponse = cancelled ? 1 : 0;
    portal.bindsNothing = !cancelled;
    const auto hotKey = makeHotKey();
    ASSERT_TRUE(eventually([&] { return hotKey->registrationFailed(); })) << cancelled;
    EXPECT_EQ(hotKey->registeredCombo(), std::nullopt);
    // The refused session is closed.
    ASSERT_TRUE(eventually([&] {
      return !portal.sessions.isEmpty() &&
             portal.calls.contains(QStringLiteral("Close ") + portal.sessions.back());
    }));
    if (!cancelled) continue;

    // A new combination asks again, in a new session.
    portal.bindResponse = 0;
    ASSERT_EQ(store_.set(KeyCombo{KeyCombo::Key::named(KeyCombo::Key::Kind::upArrow),
                                  KeyCombo::Modifiers{KeyCombo::Modifiers::option |
                                                      KeyCombo::Modifiers::command}},
                         EditableShortcut::globalRecord),
              std::nullopt);
    ASSERT_TRUE(eventually([&] { return portal.calls.size() == 5; }));
    EXPECT_EQ(portal.sessions.size(), 2);
    EXPECT_TRUE(portal.calls.back().endsWith(" CTRL+ALT+Up")) << portal.calls.back().toStdString();
    EXPECT_FALSE(hotKey->registrationFailed());
    store_.reset(EditableShortcut::globalRecord);
  }
}

TEST(PortalHotKeyTrigger, KeysAreNamedAsTheirKeysymsAfterTheModifiers) {
  const auto us = platform::KeyboardLayout::fromNames("us");
  const auto german = platform::KeyboardLayout::fromNames("de");
  ASSERT_TRUE(us && german);
  using platform::ModifierKeys;
  const struct {
    int macKeyCode;
    ModifierKeys modifiers;
    const platform::KeyboardLayout* layout;
    std::optional<QString> trigger;
  } cases[] = {
      {15, {.shift = true, .control = true, .alt = true}, us.get(), "CTRL+ALT+SHIFT+r"},
      {43, {.super = true}, us.get(), "LOGO+comma"},
      {16, {.control = true}, german.get(), "CTRL+z"},  // the key of Y on a US keyboard
      {41, {.control = true}, german.get(), "CTRL+odiaeresis"},
      {126, {.alt = true}, nullptr, "ALT+Up"},
      {49, {}, nullptr, "space"},
      {105, {.control = true}, us.get(), std::nullopt},  // F13 types nothing
      {15, {.control = true}, nullptr, std::nullopt},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(platform::shortcutTrigger(test.macKeyCode, test.modifiers, test.layout), test.trigger)
        << test.macKeyCode;
  }
}

}  // namespace
}  // namespace brimlet
