// The brimlet program. Until the application's windows exist it runs without
// a window: it takes the links of its arguments and of later launches, runs
// them, and quits once it has been idle for a while.
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "agent/agent_exporter.h"
#include "app/link_entry.h"
#include "app/symbols.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Brimlet"));
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(brimlet::brimletIcon());

  brimlet::LinkEntry entry(brimlet::SingleInstance::defaultFolder(), brimlet::makeAgentExporter(),
                           QDir::homePath().toStdString());
  switch (entry.start(QApplication::arguments().mid(1))) {
    case brimlet::SingleInstance::Role::forwarded:
      return 0;
    case brimlet::SingleInstance::Role::failed:
      std::fprintf(stderr, "brimlet: %s\n", qPrintable(entry.instance().failure()));
      return 1;
    case brimlet::SingleInstance::Role::primary:
      break;
  }

  using namespace std::chrono_literals;
  QTimer idleQuit;
  idleQuit.setSingleShot(true);
  idleQuit.setInterval(10s);
  QObject::connect(&idleQuit, &QTimer::timeout, &app, [&entry] {
    if (entry.runner().isIdle()) QApplication::quit();
  });
  QObject::connect(&entry.runner(), &brimlet::AgentLinkRunner::becameIdle, &idleQuit,
                   qOverload<>(&QTimer::start));
  QObject::connect(&entry, &brimlet::LinkEntry::argumentsForwarded, &idleQuit,
                   qOverload<>(&QTimer::start));
  idleQuit.start();
  return QApplication::exec();
}
