#include "platform/wayland/screen_cast_portal.h"

#include <fcntl.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QRandomGenerator>
#include <QVariantMap>
#include <atomic>

#include "base/work_pools.h"
#include "platform/portal/portal_request.h"
#include "platform/screen/screen_capture.h"

namespace brimlet::platform::wayland {
namespace {

using portal::kPortalCallTimeout;

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");

[[noreturn]] void fail(CaptureError::Case which, CaptureError::Step step,
                       const QString& detail = {}) {
  throw CaptureError(which, step, detail.toStdString());
}

QString uniqueToken(const char* prefix) {
  static std::atomic<unsigned> counter{0};
  return QStringLiteral("%1_%2_%3")
      .arg(QLatin1String(prefix))
      .arg(QRandomGenerator::global()->generate())
      .arg(++counter);
}

QDBusConnection sessionBus() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    fail(CaptureError::Case::serverUnavailable, CaptureError::Step::noSessionBus);
  }
  return bus;
}

// Calls a portal method that answers through a Request and awaits the
// Response: 0 success, 1 cancelled by the user, 2 other failure. Waits
// `timeout` at most (none: as long as it takes, for a dialog).
Task<portal::PortalAnswer> request(QString method, QVariantList arguments, QVariantMap options,
                                   std::optional<std::chrono::milliseconds> timeout) {
  arguments.append(options);
  auto asking = portal::askPortal(sessionBus(), kScreenCast, method, std::move(arguments), timeout);
  portal::PortalAnswer answer = co_await asking;
  if (!answer.error.isEmpty()) {
    const bool missing = answer.error.contains(QLatin1String("ServiceUnknown")) ||
                         answer.error.contains(QLatin1String("UnknownMethod")) ||
                         answer.error.contains(QLatin1String("No such interface"));
    fail(missing ? CaptureError::Case::serverUnavailable : CaptureError::Case::failed,
         CaptureError::Step::portalRefused, QStringLiteral("%1: %2").arg(method, answer.error));
  }
  co_return answer;
}

Task<std::uint32_t> property(QString name, std::chrono::milliseconds timeout = kPortalCallTimeout) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  call.setArguments({kScreenCast, name});
  auto calling = portal::callPortal(QDBusConnection::sessionBus(), call, timeout);
  const QDBusMessage reply = co_await calling;
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) co_return 0;
  co_return reply.arguments().first().value<QDBusVariant>().variant().toUInt();
}

QPoint pairOf(const QVariant& value) {
  int a = 0;
  int b = 0;
  if (value.canConvert<QDBusArgument>()) {
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginStructure();
    argument >> a >> b;
    argument.endStructure();
  }
  return {a, b};
}

std::vector<CastStream> streamsOf(const QVariant& value) {
  std::vector<CastStream> streams;
  if (!value.canConvert<QDBusArgument>()) return streams;
  const QDBusArgument argument = value.value<QDBusArgument>();
  argument.beginArray();
  while (!argument.atEnd()) {
    CastStream stream;
    QVariantMap properties;
    argument.beginStructure();
    argument >> stream.nodeID >> properties;
    argument.endStructure();
    if (properties.contains(QStringLiteral("source_type"))) {
      stream.sourceType = properties.value(QStringLiteral("source_type")).toUInt();
    }
    const QPoint size = pairOf(properties.value(QStringLiteral("size")));
    stream.size = QSize(size.x(), size.y());
    stream.position = pairOf(properties.value(QStringLiteral("position")));
    streams.push_back(stream);
  }
  argument.endArray();
  return streams;
}

}  // namespace

Task<bool> ScreenCastPortal::isAvailable() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) co_return false;
  // A portal that is not running yet is started by the bus on first use.
  // Asked where a window may wait for the answer: a short time only.
  constexpr std::chrono::milliseconds kQuick{3000};
  const QString busService = QStringLiteral("org.freedesktop.DBus");
  const QString busPath = QStringLiteral("/org/freedesktop/DBus");
  QDBusMessage owner = QDBusMessage::createMethodCall(busService, busPath, busService,
                                                      QStringLiteral("NameHasOwner"));
  owner.setArguments({kService});
  auto asking = portal::callPortal(bus, owner, kQuick);
  const QDBusMessage owned = co_await asking;
  const bool running = owned.type() == QDBusMessage::ReplyMessage && !owned.arguments().isEmpty() &&
                       owned.arguments().first().toBool();
  if (!running) {
    QDBusMessage list = QDBusMessage::createMethodCall(busService, busPath, busService,
                                                       QStringLiteral("ListActivatableNames"));
    auto listing = portal::callPortal(bus, list, kQuick);
    const QDBusMessage names = co_await listing;
    if (names.type() != QDBusMessage::ReplyMessage || names.arguments().isEmpty() ||
        !names.arguments().first().toStringList().contains(kService)) {
      co_return false;
    }
  }
  auto versioning = property(QStringLiteral("version"), kQuick);
  const std::uint32_t version = co_await versioning;
  co_return version > 0;
}

bool ScreenCastPortal::isAvailableFromWorker() {
  try {
    return waitOnMainThread<bool>([] { return isAvailable(); }, shutdownToken());
  } catch (const SequenceAbandoned&) {
    return false;
  }
}

Task<std::optional<CastSession>> ScreenCastPortal::open(CastRequest wanted) {
  auto typing = property(QStringLiteral("AvailableSourceTypes"));
  const std::uint32_t offeredTypes = co_await typing;
  auto cursoring = property(QStringLiteral("AvailableCursorModes"));
  const std::uint32_t offeredCursors = co_await cursoring;
  if (offeredTypes == 0) {
    fail(CaptureError::Case::serverUnavailable, CaptureError::Step::noPortal);
  }
  const std::uint32_t types =
      (wanted.sourceTypes & offeredTypes) != 0 ? wanted.sourceTypes & offeredTypes : offeredTypes;

  QVariantMap sessionOptions;
  sessionOptions.insert(QStringLiteral("session_handle_token"), uniqueToken("brimlet_session"));
  auto creating = request(QStringLiteral("CreateSession"), {}, sessionOptions, kPortalCallTimeout);
  const portal::PortalAnswer created = co_await creating;
  if (created.response != 0) {
    fail(CaptureError::Case::failed, CaptureError::Step::noPortalSession);
  }
  CastSession session;
  session.handle = created.results.value(QStringLiteral("session_handle")).toString();
  const QDBusObjectPath sessionPath(session.handle);
  // Closes the session on every way out but success, also when the
  // sequence is abandoned at quit with the desktop's dialog open.
  struct CloseUnlessKept {
    QString handle;
    bool kept = false;
    ~CloseUnlessKept() {
      if (!kept) close(handle);
    }
  } closer{session.handle};

  QVariantMap selection;
  selection.insert(QStringLiteral("types"), types);
  selection.insert(QStringLiteral("multiple"), false);
  session.cursorMode = wanted.wantsCursorMetadata && (offeredCursors & cursorMetadata)
                           ? cursorMetadata
                           : cursorHidden;
  if ((offeredCursors & session.cursorMode) != 0) {
    selection.insert(QStringLiteral("cursor_mode"), session.cursorMode);
  }
  // Kept until revoked, so that a later take of the same source asks no
  // question.
  selection.insert(QStringLiteral("persist_mode"), 2u);
  if (wanted.restoreToken) {
    selection.insert(QStringLiteral("restore_token"), QString::fromStdString(*wanted.restoreToken));
  }
  auto selecting = request(QStringLiteral("SelectSources"), {QVariant::fromValue(sessionPath)},
                           selection, kPortalCallTimeout);
  const portal::PortalAnswer selected = co_await selecting;
  if (selected.response == 1) co_return std::nullopt;
  if (selected.response != 0) {
    fail(CaptureError::Case::failed, CaptureError::Step::sourcesRefused);
  }
  auto starting = request(QStringLiteral("Start"), {QVariant::fromValue(sessionPath), QString()},
                          {}, std::nullopt);
  const portal::PortalAnswer started = co_await starting;
  const QVariantMap& startedResults = started.results;
  if (started.response == 1) co_return std::nullopt;
  if (started.response != 0) {
    fail(CaptureError::Case::failed, CaptureError::Step::sharingNotStarted);
  }
  session.streams = streamsOf(startedResults.value(QStringLiteral("streams")));
  // Some backends (the wlroots one of 0.7) call every source a window:
  // where only one type was asked for, the source is of that type.
  for (CastStream& stream : session.streams) {
    if ((stream.sourceType & types) == 0 && (types == monitorSource || types == windowSource)) {
      stream.sourceType = types;
    }
  }
  if (startedResults.contains(QStringLiteral("restore_token"))) {
    session.restoreToken =
        startedResults.value(QStringLiteral("restore_token")).toString().toStdString();
  }
  if (session.streams.empty()) {
    fail(CaptureError::Case::failed, CaptureError::Step::nothingShared);
  }
  closer.kept = true;
  co_return session;
}

Task<FileDescriptor> ScreenCastPortal::openPipeWireRemote(QString sessionHandle) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kScreenCast,
                                                     QStringLiteral("OpenPipeWireRemote"));
  call.setArguments({QVariant::fromValue(QDBusObjectPath(sessionHandle)), QVariantMap()});
  auto opening = portal::callPortal(QDBusConnection::sessionBus(), call, kPortalCallTimeout);
  const QDBusMessage reply = co_await opening;
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    fail(CaptureError::Case::sourceGone, CaptureError::Step::noLongerShared);
  }
  const auto descriptor = reply.arguments().first().value<QDBusUnixFileDescriptor>();
  // The message's copy closes with it: keep one of our own.
  const int fd = descriptor.isValid() ? fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 3) : -1;
  if (fd < 0) {
    fail(CaptureError::Case::failed, CaptureError::Step::noPipeWireConnection);
  }
  co_return FileDescriptor(fd);
}

void ScreenCastPortal::close(const QString& sessionHandle) {
  if (sessionHandle.isEmpty()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(
      kService, sessionHandle, QStringLiteral("org.freedesktop.portal.Session"),
      QStringLiteral("Close"));
  // No answer is waited for: the portal closes it when it can, and ends the
  // sessions of a process that leaves the bus anyway.
  QDBusConnection::sessionBus().send(call);
}

}  // namespace brimlet::platform::wayland
