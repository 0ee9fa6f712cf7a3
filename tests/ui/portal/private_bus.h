#pragma once

// A session bus of the test's own: a dbus-daemon on a socket in a fresh
// folder that starts no services, so that nothing of this machine's
// desktop answers on it.

#include <QDBusConnection>
#include <QProcess>
#include <QString>

#include "support/temp_dir.h"

namespace brimlet::testing {

class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // Empty when the daemon did not start.
  const QString& address() const { return address_; }
  // A new connection to the bus under `name` (a name for Qt, not on the bus).
  QDBusConnection connect(const QString& name) const;

 private:
  TempDir folder_;
  QProcess daemon_;
  QString address_;
  mutable QStringList names_;
};

}  // namespace brimlet::testing
