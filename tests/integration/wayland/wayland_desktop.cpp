#include "wayland_desktop.h"

#include <QProcessEnvironment>
#include <cstdio>
#include <cstdlib>

#include "platform/desktop_session.h"

namespace brimlet::testing {

void WaylandDesktopTest::SetUp() {
  if (!platform::isWaylandSession() || std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
    GTEST_SKIP() << "no Wayland desktop (scripts/wayland-desktop runs these tests)";
  }
  // Made before the first use of the user defaults in this process.
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
}

AnimatedClient::AnimatedClient() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
  process_.setProcessEnvironment(environment);
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(QStringLiteral(BRIMLET_ANIMATED_WINDOW), {});
  if (!process_.waitForStarted(15000)) return;
  while (!shown_ && process_.state() == QProcess::Running && process_.waitForReadyRead(15000)) {
    shown_ = process_.readAll().contains("shown");
  }
}

AnimatedClient::~AnimatedClient() {
  process_.terminate();
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  pclose(pipe);
  return output;
}

}  // namespace brimlet::testing
