#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "platform/paths.h"

namespace brimlet {

namespace {

namespace fs = std::filesystem;

// A launch's arguments travel as a 4-byte big-endian length and then each
// argument in UTF-8 followed by a NUL; the primary answers with one byte once
// it has taken them.
constexpr qsizetype maxMessageBytes = 1 << 20;
constexpr char acknowledgement = '\x01';
constexpr int connectionTimeoutMs = 5000;
constexpr int forwardTimeoutMs = 10000;

QByteArray encodeArguments(const QStringList& arguments) {
  QByteArray payload;
  for (const QString& argument : arguments) {
    QByteArray bytes = argument.toUtf8();
    bytes.replace('\0', QByteArray());
    payload += bytes;
    payload += '\0';
  }
  const auto size = static_cast<quint32>(payload.size());
  QByteArray message(4, '\0');
  for (int i = 0; i < 4; ++i) message[i] = static_cast<char>((size >> (8 * (3 - i))) & 0xff);
  return message + payload;
}

// The payload length a message announces; no value before its first 4 bytes.
std::optional<quint32> announcedSize(const QByteArray& buffer) {
  if (buffer.size() < 4) return std::nullopt;
  quint32 size = 0;
  for (int i = 0; i < 4; ++i) size = (size << 8) | static_cast<unsigned char>(buffer[i]);
  return size;
}

// The arguments of a whole message in `buffer`; no value while it is not
// whole yet.
std::optional<QStringList> decodeArguments(const QByteArray& buffer) {
  const std::optional<quint32> size = announcedSize(buffer);
  if (!size || buffer.size() < 4 + static_cast<qsizetype>(*size)) return std::nullopt;
  QStringList arguments;
  const QByteArray payload = buffer.mid(4, *size);
  qsizetype start = 0;
  while (start < payload.size()) {
    const qsizetype end = payload.indexOf('\0', start);
    if (end < 0) break;
    arguments << QString::fromUtf8(payload.mid(start, end - start));
    start = end + 1;
  }
  return arguments;
}

}  // namespace

SingleInstance::SingleInstance(fs::path folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
}

SingleInstance::~SingleInstance() { server_.close(); }

fs::path SingleInstance::defaultFolder() {
  try {
    return platform::privateTemporaryFolder();
  } catch (const std::system_error&) {
    // start() reports the folder as unusable.
    return fs::path(QDir::tempPath().toStdString()) / ("brimlet-" + std::to_string(::geteuid()));
  }
}

bool SingleInstance::prepareFolder() {
  if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) {
    failure_ =
        QStringLiteral("cannot create %1: %2")
            .arg(QString::fromStdString(folder_.string()), QString::fromUtf8(strerror(errno)));
    return false;
  }
  struct stat info {};
  if (::lstat(folder_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
    failure_ = QStringLiteral("%1 is not a private folder of this user")
                   .arg(QString::fromStdString(folder_.string()));
    return false;
  }
  return true;
}

bool SingleInstance::takeLock() {
  if (!lock_) {
    const fs::path lock = folder_ / "instance.lock";
    lock_.reset(::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!lock_) return false;
  }
  return ::flock(lock_.get(), LOCK_EX | LOCK_NB) == 0;
}

bool SingleInstance::listen() {
  const QString path = QString::fromStdString((folder_ / "instance").string());
  QLocalServer::removeServer(path);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(path)) {
    failure_ = QStringLiteral("cannot listen on %1: %2").arg(path, server_.errorString());
    return false;
  }
  return true;
}

bool SingleInstance::forward(const QStringList& arguments) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString((folder_ / "instance").string()));
  if (!socket.waitForConnected(connectionTimeoutMs)) return false;
  if (!peerIsSameUser(static_cast<int>(socket.socketDescriptor()))) {
    socket.abort();
    return false;
  }
  socket.write(encodeArguments(arguments));
  if (!socket.waitForBytesWritten(connectionTimeoutMs)) return false;
  while (socket.bytesAvailable() < 1) {
    if (!socket.waitForReadyRead(connectionTimeoutMs)) return false;
  }
  return socket.read(1) == QByteArray(1, acknowledgement);
}

SingleInstance::Role SingleInstance::start(const QStringList& arguments) {
  if (!prepareFolder()) return Role::failed;
  QElapsedTimer waited;
  waited.start();
  // The lock decides who is the primary; the primary may still be starting
  // (holding the lock before it listens), or may quit while we wait, so try
  // both until one works.
  while (true) {
    if (takeLock()) return listen() ? Role::primary : Role::failed;
    if (!lock_) {
      failure_ = QStringLiteral("cannot open the lock in %1")
                     .arg(QString::fromStdString(folder_.string()));
      return Role::failed;
    }
    if (forward(arguments)) return Role::forwarded;
    if (waited.elapsed() > forwardTimeoutMs) {
      failure_ = QStringLiteral("the running Brimlet does not answer");
      return Role::failed;
    }
    QThread::msleep(100);
  }
}

bool SingleInstance::peerIsSameUser(int socketDescriptor) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
      length != sizeof credentials) {
    return false;
  }
  return credentials.uid == ::geteuid();
}

void SingleInstance::acceptConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsSameUser(static_cast<int>(socket->socketDescriptor()))) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // A peer that stalls is dropped, so it cannot hold the connection open.
    QTimer::singleShot(connectionTimeoutMs, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
      *buffer += socket->readAll();
      if (announcedSize(*buffer).value_or(0) > maxMessageBytes) {
        socket->abort();
        socket->deleteLater();
        return;
      }
      const std::optional<QStringList> arguments = decodeArguments(*buffer);
      if (!arguments) return;
      buffer->clear();
      socket->write(QByteArray(1, acknowledgement));
      socket->flush();
      socket->disconnectFromServer();
      emit argumentsReceived(*arguments);
    });
  }
}

}  // namespace brimlet
