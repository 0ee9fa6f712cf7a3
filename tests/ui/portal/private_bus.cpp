#include "private_bus.h"

#include <QDBusConnection>

namespace brimlet::testing {

PrivateBus::PrivateBus() {
  const QString socket = QString::fromStdString((folder_ / "bus").string());
  writeFile(folder_ / "bus.conf",
            QStringLiteral(
                R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                .arg(socket)
                .toStdString());
  daemon_.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                 QStringLiteral("--config-file=%1")
                     .arg(QString::fromStdString((folder_ / "bus.conf").string()))});
  if (!daemon_.waitForStarted(5000)) return;
  while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
  }
  address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
  for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
  daemon_.kill();
  daemon_.waitForFinished(5000);
}

QDBusConnection PrivateBus::connect(const QString& name) const {
  names_ << name;
  return QDBusConnection::connectToBus(address_, name);
}

}  // namespace brimlet::testing
