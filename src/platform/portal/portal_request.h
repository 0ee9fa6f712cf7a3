#pragma once

// One call of a desktop-portal method that answers later: the method
// returns a Request object at once, and the answer comes as that object's
// Response signal, possibly after the desktop asked the user. The signal
// is subscribed to before the call, on the object path the portal gives
// for the handle token sent along, so that no early answer is missed.
//
// This is the one way the program talks to the desktop portal: the shortcut
// grabber uses PortalRequest itself, the screen cast awaits askPortal and
// callPortal. Every call has a time limit; only a Response that waits for
// the user may take as long as the user takes.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <chrono>
#include <optional>

#include "base/async_task.h"

namespace brimlet::platform::portal {

inline constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

// Main thread (the thread of `bus`'s events).
class PortalRequest : public QObject {
  Q_OBJECT

 public:
  // What a Response's code means.
  enum Response : uint { success = 0, cancelled = 1, failed = 2 };

  // Calls `method` of `interface` on the desktop portal at once.
  // `arguments` end with the options map; the handle token is added to it.
  PortalRequest(QDBusConnection bus, const QString& interface, const QString& method,
                QVariantList arguments, QObject* parent = nullptr);
  // Closes the request when no answer came yet.
  ~PortalRequest() override;

  // Ends the request as failed with `error`, closing it on the portal, when
  // no answer came yet.
  void giveUp(const QString& error);

 signals:
  // Exactly once. `response` is the portal's code; a call that failed
  // itself (no portal, no such interface, no answer) is `failed` with the
  // bus's error message in `error`.
  void finished(uint response, const QVariantMap& results, const QString& error);

 private slots:
  void onResponse(uint response, const QVariantMap& results);

 private:
  void listenOn(const QString& path);
  void finish(uint response, const QVariantMap& results, const QString& error);

  QDBusConnection bus_;
  QString path_;
  bool done_ = false;
};

// A fresh token for the handle_token and session_handle_token options.
QString newHandleToken();

// A portal call's outcome: the Response's code and results, or `failed`
// with the bus's message.
struct PortalAnswer {
  uint response = PortalRequest::failed;
  QVariantMap results;
  QString error;
};

// A PortalRequest awaited on the main thread. Without an answer within
// `timeout` (none: as long as the user's dialog stays open) it is given up
// as failed.
Task<PortalAnswer> askPortal(QDBusConnection bus, QString interface, QString method,
                             QVariantList arguments,
                             std::optional<std::chrono::milliseconds> timeout);

// A plain method call (one that answers at once) awaited on the main
// thread, with a time limit; the reply, or an error message of the bus.
Task<QDBusMessage> callPortal(QDBusConnection bus, QDBusMessage call,
                              std::chrono::milliseconds timeout);

// How long a portal call that answers at once may take.
inline constexpr std::chrono::milliseconds kPortalCallTimeout{5000};

}  // namespace brimlet::platform::portal
