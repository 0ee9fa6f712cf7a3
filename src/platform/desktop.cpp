#include "platform/desktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

#include "platform/file_url.h"

namespace brimlet::platform {

void revealInFileManager(const std::filesystem::path& file) {
  const QUrl folder = fileUrl(file.parent_path());
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    QDesktopServices::openUrl(folder);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1",
                                                     "/org/freedesktop/FileManager1",
                                                     "org.freedesktop.FileManager1", "ShowItems");
  call << QStringList{fileUrl(file).toString()} << QString();
  // Asynchronous: starting a file manager through bus activation may take a
  // while, and the user interface must not wait for it. A file manager that
  // has not answered in a few seconds is not coming: the folder opens.
  constexpr int kAnswerMs = 5000;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerMs));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                   [folder](QDBusPendingCallWatcher* finished) {
                     if (finished->isError()) QDesktopServices::openUrl(folder);
                     finished->deleteLater();
                   });
}

void openWithDefaultApplication(const std::filesystem::path& file) {
  QDesktopServices::openUrl(fileUrl(file));
}

}  // namespace brimlet::platform
