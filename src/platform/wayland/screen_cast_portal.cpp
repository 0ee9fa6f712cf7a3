#include "platform/wayland/screen_cast_portal.h"

#include <fcntl.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>
#include <QVariantMap>
#include <atomic>

#include "platform/screen/screen_capture.h"

namespace brimlet::platform::wayland {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

// Calls other than Start answer at once; a portal that has not answered in
// this time is stuck.
constexpr int kAnswerMilliseconds = 20000;

[[noreturn]] void fail(ScreenCaptureError::Code code, const QString& message) {
  throw ScreenCaptureError(code, message.toStdString());
}

QString uniqueToken(const char* prefix) {
  static std::atomic<unsigned> counter{0};
  return QStringLiteral("%1_%2_%3")
      .arg(QLatin1String(prefix))
      .arg(QRandomGenerator::global()->generate())
      .arg(++counter);
}

// The path of the Request object the portal makes for `token`: named by our
// unique bus name, as the portal documents it, so that its Response can be
// waited for before the call is even sent.
QString requestPath(const QDBusConnection& bus, const QString& token) {
  QString sender = bus.baseService().mid(1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

}  // namespace

// Receives one Request's Response on the thread that waits for it.
class PortalResponse : public QObject {
  Q_OBJECT

 public:
  std::optional<std::uint32_t> code;
  QVariantMap results;
  QEventLoop loop;

 public slots:
  void onResponse(uint response, const QVariantMap& answer) {
    code = response;
    results = answer;
    loop.quit();
  }
};

namespace {

// Calls a portal method that answers through a Request and waits for the
// Response: 0 success, 1 cancelled by the user, 2 other failure. Waits
// `timeoutMs` at most (none: as long as it takes, for a dialog).
std::pair<std::uint32_t, QVariantMap> request(const QString& method, QVariantList arguments,
                                              QVariantMap options, std::optional<int> timeoutMs) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    fail(ScreenCaptureError::Code::unavailable,
         QStringLiteral("There is no session bus, so the desktop cannot be asked for the screen."));
  }
  const QString token = uniqueToken("brimlet");
  options.insert(QStringLiteral("handle_token"), token);
  arguments.append(options);
  PortalResponse response;
  const QString path = requestPath(bus, token);
  bus.connect(kService, path, kRequest, QStringLiteral("Response"), &response,
              SLOT(onResponse(uint, QVariantMap)));
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kScreenCast, method);
  call.setArguments(arguments);
  const QDBusMessage reply = bus.call(call, QDBus::Block, kAnswerMilliseconds);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    bus.disconnect(kService, path, kRequest, QStringLiteral("Response"), &response,
                   SLOT(onResponse(uint, QVariantMap)));
    const bool missing =
        reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod");
    fail(missing ? ScreenCaptureError::Code::unavailable : ScreenCaptureError::Code::failed,
         QStringLiteral("The desktop's screen-sharing portal refused %1: %2")
             .arg(method, reply.errorMessage()));
  }
  if (!response.code) {
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &response.loop, &QEventLoop::quit);
    if (timeoutMs) timer.start(*timeoutMs);
    response.loop.exec();
  }
  bus.disconnect(kService, path, kRequest, QStringLiteral("Response"), &response,
                 SLOT(onResponse(uint, QVariantMap)));
  if (!response.code) {
    fail(ScreenCaptureError::Code::failed,
         QStringLiteral("The desktop's screen-sharing portal did not answer %1.").arg(method));
  }
  return {*response.code, response.results};
}

std::uint32_t property(const QString& name, int timeoutMs = kAnswerMilliseconds) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  call.setArguments({kScreenCast, name});
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, timeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
  return reply.arguments().first().value<QDBusVariant>().variant().toUInt();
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

bool ScreenCastPortal::isAvailable() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  // A portal that is not running yet is started by the bus on first use.
  // Asked where a window may wait for the answer: a short time only.
  constexpr int kQuick = 3000;
  const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(kService);
  if (owned.isValid() && owned.value()) return property(QStringLiteral("version"), kQuick) > 0;
  const QDBusReply<QStringList> activatable =
      bus.interface()->call(QStringLiteral("ListActivatableNames"));
  return activatable.isValid() && activatable.value().contains(kService) &&
         property(QStringLiteral("version"), kQuick) > 0;
}

std::optional<CastSession> ScreenCastPortal::open(const CastRequest& wanted) {
  const std::uint32_t offeredTypes = property(QStringLiteral("AvailableSourceTypes"));
  const std::uint32_t offeredCursors = property(QStringLiteral("AvailableCursorModes"));
  if (offeredTypes == 0) {
    fail(ScreenCaptureError::Code::unavailable,
         QStringLiteral("This desktop offers no screen sharing (its ScreenCast portal is "
                        "missing). Install the portal backend of your desktop."));
  }
  const std::uint32_t types =
      (wanted.sourceTypes & offeredTypes) != 0 ? wanted.sourceTypes & offeredTypes : offeredTypes;

  QVariantMap sessionOptions;
  sessionOptions.insert(QStringLiteral("session_handle_token"), uniqueToken("brimlet_session"));
  auto [created, createdResults] =
      request(QStringLiteral("CreateSession"), {}, sessionOptions, kAnswerMilliseconds);
  if (created != 0) {
    fail(ScreenCaptureError::Code::failed,
         QStringLiteral("The desktop's screen-sharing portal could not make a session."));
  }
  CastSession session;
  session.handle = createdResults.value(QStringLiteral("session_handle")).toString();
  const QDBusObjectPath sessionPath(session.handle);
  try {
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
      selection.insert(QStringLiteral("restore_token"),
                       QString::fromStdString(*wanted.restoreToken));
    }
    auto [selected, selectedResults] =
        request(QStringLiteral("SelectSources"), {QVariant::fromValue(sessionPath)}, selection,
                kAnswerMilliseconds);
    if (selected == 1) {
      close(session.handle);
      return std::nullopt;
    }
    if (selected != 0) {
      fail(ScreenCaptureError::Code::failed,
           QStringLiteral("The desktop's screen-sharing portal refused the choice of sources."));
    }
    auto [started, startedResults] = request(
        QStringLiteral("Start"), {QVariant::fromValue(sessionPath), QString()}, {}, std::nullopt);
    if (started == 1) {
      close(session.handle);
      return std::nullopt;
    }
    if (started != 0) {
      fail(ScreenCaptureError::Code::failed,
           QStringLiteral("The desktop could not start sharing the screen."));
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
      fail(ScreenCaptureError::Code::failed,
           QStringLiteral("The desktop shared no display and no window."));
    }
  } catch (...) {
    close(session.handle);
    throw;
  }
  return session;
}

FileDescriptor ScreenCastPortal::openPipeWireRemote(const QString& sessionHandle) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kScreenCast,
                                                     QStringLiteral("OpenPipeWireRemote"));
  call.setArguments({QVariant::fromValue(QDBusObjectPath(sessionHandle)), QVariantMap()});
  const QDBusMessage reply =
      QDBusConnection::sessionBus().call(call, QDBus::Block, kAnswerMilliseconds);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    fail(ScreenCaptureError::Code::sourceGone,
         QStringLiteral("The chosen window or display is no longer shared by the desktop. Choose "
                        "it again."));
  }
  const auto descriptor = reply.arguments().first().value<QDBusUnixFileDescriptor>();
  // The message's copy closes with it: keep one of our own.
  const int fd = descriptor.isValid() ? fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 3) : -1;
  if (fd < 0)
    fail(ScreenCaptureError::Code::failed,
         QStringLiteral("The desktop gave no PipeWire connection."));
  return FileDescriptor(fd);
}

void ScreenCastPortal::close(const QString& sessionHandle) {
  if (sessionHandle.isEmpty()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(
      kService, sessionHandle, QStringLiteral("org.freedesktop.portal.Session"),
      QStringLiteral("Close"));
  QDBusConnection::sessionBus().call(call, QDBus::Block, kAnswerMilliseconds);
}

}  // namespace brimlet::platform::wayland

#include "screen_cast_portal.moc"
