#include "app/app_commands.h"

#include "app/window_scenes.h"
#include "ui/app_updates.h"
#include "ui/main_navigation.h"

namespace brimlet {

AppCommands::AppCommands(MainNavigation& navigation, AppUpdates& updates, WindowScenes& scenes,
                         std::function<void()> quit, QObject* parent)
    : QObject(parent),
      about_(new QAction(QStringLiteral("About Brimlet"), this)),
      checkForUpdates_(updates.makeCheckAction(this)),
      settings_(new QAction(QStringLiteral("Settings\u2026"), this)),
      quit_(new QAction(QStringLiteral("Quit Brimlet"), this)) {
  settings_->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
  quit_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
  for (QAction* action : actions()) action->setShortcutContext(Qt::ApplicationShortcut);
  connect(about_, &QAction::triggered, this, [&navigation, &scenes] {
    navigation.setSettingsPage(SettingsPage::about);
    navigation.setShowsSettings(true);
    scenes.openMain();
  });
  connect(settings_, &QAction::triggered, this, [&navigation, &scenes] {
    navigation.setShowsSettings(true);
    scenes.openMain();
  });
  connect(quit_, &QAction::triggered, this, [quit = std::move(quit)] {
    if (quit) quit();
  });
}

}  // namespace brimlet
