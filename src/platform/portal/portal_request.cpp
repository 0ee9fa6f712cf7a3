#include "platform/portal/portal_request.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>
#include <QTimer>
#include <memory>

namespace brimlet::platform::portal {
namespace {

constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
// The call itself answers at once; the Response that follows an answered
// call may take as long as the user needs.
constexpr int kCallTimeoutMs = static_cast<int>(kPortalCallTimeout.count());

}  // namespace

QString newHandleToken() {
  return QStringLiteral("brimlet%1").arg(QRandomGenerator::global()->generate());
}

PortalRequest::PortalRequest(QDBusConnection bus, const QString& interface, const QString& method,
                             QVariantList arguments, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
  const QString token = newHandleToken();
  // The path the portal gives the Request: the caller's unique name without
  // its colon and with dots as underscores, then the token.
  QString sender = bus_.baseService();
  sender.remove(0, sender.startsWith(u':') ? 1 : 0).replace(u'.', u'_');
  listenOn(QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token));

  QVariantMap options =
      arguments.isEmpty() ? QVariantMap() : arguments.takeLast().value<QVariantMap>();
  options.insert(QStringLiteral("handle_token"), token);
  arguments.append(options);
  QDBusMessage call =
      QDBusMessage::createMethodCall(kPortalService, kPortalPath, interface, method);
  call.setArguments(arguments);
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *w;
    if (reply.isError()) {
      finish(failed, {}, reply.error().message());
      return;
    }
    // Older portals chose the path themselves.
    if (!done_ && reply.value().path() != path_) listenOn(reply.value().path());
  });
}

void PortalRequest::giveUp(const QString& error) {
  if (done_) return;
  if (bus_.isConnected() && !path_.isEmpty()) {
    bus_.send(QDBusMessage::createMethodCall(kPortalService, path_, kRequestInterface,
                                             QStringLiteral("Close")));
  }
  finish(failed, {}, error);
}

PortalRequest::~PortalRequest() {
  if (done_ || !bus_.isConnected()) return;
  bus_.disconnect(kPortalService, path_, kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(uint, QVariantMap)));
  bus_.send(QDBusMessage::createMethodCall(kPortalService, path_, kRequestInterface,
                                           QStringLiteral("Close")));
}

void PortalRequest::listenOn(const QString& path) {
  if (!path_.isEmpty()) {
    bus_.disconnect(kPortalService, path_, kRequestInterface, QStringLiteral("Response"), this,
                    SLOT(onResponse(uint, QVariantMap)));
  }
  path_ = path;
  if (!bus_.connect(kPortalService, path_, kRequestInterface, QStringLiteral("Response"), this,
                    SLOT(onResponse(uint, QVariantMap)))) {
    // No answer could reach us: the request fails once the caller listens.
    QMetaObject::invokeMethod(
        this, [this] { finish(failed, {}, QStringLiteral("The bus cannot pass the answer on.")); },
        Qt::QueuedConnection);
  }
}

void PortalRequest::onResponse(uint response, const QVariantMap& results) {
  finish(response, results, {});
}

void PortalRequest::finish(uint response, const QVariantMap& results, const QString& error) {
  if (done_) return;
  done_ = true;
  bus_.disconnect(kPortalService, path_, kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(uint, QVariantMap)));
  emit finished(response, results, error);
}

Task<PortalAnswer> askPortal(QDBusConnection bus, QString interface, QString method,
                             QVariantList arguments,
                             std::optional<std::chrono::milliseconds> timeout) {
  auto answer = std::make_shared<PortalAnswer>();
  auto request =
      std::make_unique<PortalRequest>(std::move(bus), interface, method, std::move(arguments));
  PortalRequest* asked = request.get();
  QObject::connect(asked, &PortalRequest::finished, asked,
                   [answer](uint response, const QVariantMap& results, const QString& error) {
                     *answer = PortalAnswer{response, results, error};
                   });
  if (timeout) {
    QTimer::singleShot(*timeout, asked, [asked, method] {
      asked->giveUp(QStringLiteral("The desktop portal did not answer %1.").arg(method));
    });
  }
  auto answered = untilSignal(asked, &PortalRequest::finished);
  co_await answered;
  co_return *answer;
}

Task<QDBusMessage> callPortal(QDBusConnection bus, QDBusMessage call,
                              std::chrono::milliseconds timeout) {
  auto watcher = std::make_unique<QDBusPendingCallWatcher>(
      bus.asyncCall(call, static_cast<int>(timeout.count())));
  if (!watcher->isFinished()) {
    auto replied = untilSignal(watcher.get(), &QDBusPendingCallWatcher::finished);
    co_await replied;
  }
  co_return watcher->reply();
}

}  // namespace brimlet::platform::portal
