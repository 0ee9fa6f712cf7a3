#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>
#include <filesystem>
#include <optional>

#include "platform/file_descriptor.h"

namespace brimlet {

// One Brimlet runs per user. The first launch listens on a local socket in a
// folder only the user can open; a later launch hands its arguments to it
// there and exits. Each side checks that the process at the other end runs as
// the same user. Main thread only.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Role {
    primary,    // this process is the one instance and now listens
    forwarded,  // another instance runs and has taken the arguments
    failed,     // neither: the folder is unsafe or the instance did not answer
  };

  // `folder` holds the socket and the lock that decides which process is the
  // primary; it is made with mode 0700 when missing, and refused unless it is
  // a real folder of this user that no one else may open.
  explicit SingleInstance(std::filesystem::path folder, QObject* parent = nullptr);
  ~SingleInstance() override;

  // The user's private temporary folder ($XDG_RUNTIME_DIR/brimlet).
  static std::filesystem::path defaultFolder();

  // Becomes the primary, or forwards `arguments` to the running primary,
  // waiting up to a few seconds for it to take them. Call once.
  Role start(const QStringList& arguments);

  // Why start() failed, for the log.
  const QString& failure() const { return failure_; }

  // The process at the other end of a connected local socket runs as this
  // process's user.
  static bool peerIsSameUser(int socketDescriptor);

 signals:
  // The primary received the arguments of a later launch.
  void argumentsReceived(const QStringList& arguments);

 private:
  bool prepareFolder();
  bool takeLock();
  bool listen();
  bool forward(const QStringList& arguments);
  void acceptConnection();

  std::filesystem::path folder_;
  platform::FileDescriptor lock_;
  QLocalServer server_;
  QString failure_;
};

}  // namespace brimlet
