#pragma once

#include <QProcess>
#include <QString>

#include "../../capture/controller_fixture.h"

namespace brimlet::testing {

// A window manager of its own on the test display while it lives (the
// others run none).
class WindowManager {
 public:
  WindowManager() {
    const QString before = supportingWindow();
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
    process_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // The window manager names its window early in its start, and takes
    // windows to manage only a little later.
    started_ = process_.waitForStarted(10000) &&
               waitUntil([&] { return supportingWindow() != before; }, 10);
    if (started_) spin(1);
  }
  ~WindowManager() {
    process_.terminate();
    process_.waitForFinished(10000);
    // What it leaves on the root would tell the other tests that a window
    // manager still runs.
    for (const char* property :
         {"_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING",
          "_NET_ACTIVE_WINDOW", "_NET_SUPPORTED", "_NET_WORKAREA", "_NET_DESKTOP_NAMES",
          "_NET_NUMBER_OF_DESKTOPS", "_NET_CURRENT_DESKTOP", "_NET_DESKTOP_GEOMETRY",
          "_NET_DESKTOP_VIEWPORT", "_NET_SHOWING_DESKTOP", "_OB_VERSION", "_OB_THEME",
          "_OB_CONFIG_FILE", "_OPENBOX_PID"}) {
      QProcess::execute(QStringLiteral("xprop"), {"-root", "-remove", property});
    }
  }
  bool started() const { return started_; }

 private:
  // The root's _NET_SUPPORTING_WM_CHECK as xprop prints it (it stays after
  // its window manager ends).
  static QString supportingWindow() {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
    if (!xprop.waitForFinished(5000)) return {};
    const QString text = QString::fromUtf8(xprop.readAllStandardOutput());
    return text.contains("window id") ? text.trimmed() : QString();
  }

  QProcess process_;
  bool started_ = false;
};

}  // namespace brimlet::testing
