#pragma once

// The tray item's menu: a section that follows the recording state (start,
// cancel, pause, resume, stop, the source), then the windows, the settings,
// the update check, About and Quit. It is rebuilt whenever a value it shows
// changes: the controller's state, pause, recents, picked source and
// recording name, the record shortcut and whether updates can be checked.
// Main thread only.

#include <QMenu>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "ui/key_combo.h"

namespace brimlet {

class AppUpdates;
class MainNavigation;
class RecordingController;
class ShortcutStore;
class WindowScenes;

class MenuBarMenu : public QObject {
  Q_OBJECT

 public:
  static constexpr int recentItemCount = 5;

  // Every reference must outlive the menu. `quit` asks the application to
  // quit (saving a running take first).
  MenuBarMenu(RecordingController& controller, ShortcutStore& shortcuts, AppUpdates& updates,
              MainNavigation& navigation, WindowScenes& scenes, std::function<void()> quit,
              QObject* parent = nullptr);
  ~MenuBarMenu() override;

  QMenu* menu() { return &menu_; }
  // The key shown on the record item: the global hot key's combination,
  // none while it is cleared.
  std::optional<KeyCombo> recordShortcut() const;

  // The tray item's text: empty when nothing is counted, else the countdown's
  // remaining seconds or the take's elapsed time.
  QString labelText() const;

  // Builds the items now. The observed changes rebuild in a later turn of
  // the event loop, so that an item is never deleted while it is triggered.
  void rebuild();

 signals:
  void labelChanged();

 private:
  void scheduleRebuild();
  void addRecordingSection();
  QAction* addText(const QString& text);
  void openMain();

  RecordingController& controller_;
  ShortcutStore& shortcuts_;
  AppUpdates& updates_;
  MainNavigation& navigation_;
  WindowScenes& scenes_;
  std::function<void()> quit_;
  QMenu menu_;
  QMenu recent_{QStringLiteral("Recent Recordings")};
  bool rebuildPending_ = false;
};

}  // namespace brimlet
