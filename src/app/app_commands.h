#pragma once

// The application's own commands, available in every window: "About
// Brimlet" and "Settings…" (Ctrl+,) show those pages in the main window,
// "Check for Updates…" is enabled while the updater can check, and "Quit
// Brimlet" (Ctrl+Q) quits, saving a running take first. Main thread only.

#include <QAction>
#include <QObject>
#include <functional>

namespace brimlet {

class AppUpdates;
class MainNavigation;
class WindowScenes;

class AppCommands : public QObject {
  Q_OBJECT

 public:
  // The references must outlive the commands; `quit` asks the application
  // to quit.
  AppCommands(MainNavigation& navigation, AppUpdates& updates, WindowScenes& scenes,
              std::function<void()> quit, QObject* parent = nullptr);

  // The actions in their menu order, with application-wide shortcuts; add
  // them to a window (or a menu) to make them reachable.
  QList<QAction*> actions() const { return {about_, checkForUpdates_, settings_, quit_}; }
  QAction* about() const { return about_; }
  QAction* checkForUpdates() const { return checkForUpdates_; }
  QAction* settings() const { return settings_; }
  QAction* quit() const { return quit_; }

 private:
  QAction* about_;
  QAction* checkForUpdates_;
  QAction* settings_;
  QAction* quit_;
};

}  // namespace brimlet
