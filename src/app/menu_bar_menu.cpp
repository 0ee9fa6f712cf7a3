#include "app/menu_bar_menu.h"

#include <QAction>
#include <QTimer>
#include <cmath>

#include "app/window_scenes.h"
#include "capture/recording_controller.h"
#include "platform/app_presence.h"
#include "ui/app_updates.h"
#include "ui/elapsed_time.h"
#include "ui/main_navigation.h"
#include "ui/menu_text.h"
#include "ui/shortcut_store.h"

namespace brimlet {

namespace {

void activateApplication() { platform::DesktopAppPresence::shared().activate(); }

}  // namespace

MenuBarMenu::MenuBarMenu(RecordingController& controller, ShortcutStore& shortcuts,
                         AppUpdates& updates, MainNavigation& navigation, WindowScenes& scenes,
                         std::function<void()> quit, QObject* parent)
    : QObject(parent),
      controller_(controller),
      shortcuts_(shortcuts),
      updates_(updates),
      navigation_(navigation),
      scenes_(scenes),
      quit_(std::move(quit)) {
  for (auto changed :
       {&RecordingController::stateChanged, &RecordingController::pausedAtChanged,
        &RecordingController::recentsChanged, &RecordingController::pickedSourceChanged,
        &RecordingController::recordingNameChanged}) {
    connect(&controller_, changed, this, &MenuBarMenu::scheduleRebuild);
  }
  connect(&controller_, &RecordingController::clockChanged, this, &MenuBarMenu::labelChanged);
  connect(&controller_, &RecordingController::stateChanged, this, &MenuBarMenu::labelChanged);
  connect(&controller_, &RecordingController::pausedAtChanged, this, &MenuBarMenu::labelChanged);
  connect(&shortcuts_, &ShortcutStore::overridesChanged, this, &MenuBarMenu::scheduleRebuild);
  connect(&shortcuts_, &ShortcutStore::clearedChanged, this, &MenuBarMenu::scheduleRebuild);
  connect(&updates_, &AppUpdates::canCheckChanged, this, &MenuBarMenu::scheduleRebuild);
  rebuild();
}

MenuBarMenu::~MenuBarMenu() = default;

std::optional<KeyCombo> MenuBarMenu::recordShortcut() const {
  return shortcuts_.activeCombo(EditableShortcut::globalRecord);
}

QString MenuBarMenu::labelText() const {
  using Case = RecordingController::State::Case;
  const RecordingController::State& state = controller_.state();
  if (state.is(Case::countingDown)) {
    const double left = std::chrono::duration<double>(state.date - controller_.clock()).count();
    return formatElapsedTime(std::ceil(left));
  }
  if (state.is(Case::recording)) return formatElapsedTime(controller_.elapsed(controller_.clock()));
  return {};
}

QAction* MenuBarMenu::addText(const QString& text) {
  QAction* action = menu_.addAction(text);
  action->setEnabled(false);
  return action;
}

void MenuBarMenu::openMain() {
  activateApplication();
  scenes_.openMain();
}

void MenuBarMenu::addRecordingSection() {
  using Case = RecordingController::State::Case;
  const std::optional<KeyCombo> shortcut = recordShortcut();
  auto recordItem = [&](const QString& text, auto action) {
    QAction* item = menu_.addAction(text);
    if (shortcut) item->setShortcut(shortcut->keySequence());
    connect(item, &QAction::triggered, this, action);
  };
  auto chooseSource = [this] { controller_.chooseSource(); };
  auto toggle = [this] { controller_.toggleRecording(); };
  switch (controller_.state().which) {
    case Case::countingDown:
      recordItem(QStringLiteral("Cancel Countdown"), toggle);
      break;
    case Case::starting:
      addText(QStringLiteral("Starting\u2026"));
      break;
    case Case::recording: {
      recordItem(QStringLiteral("Stop Recording"), toggle);
      const bool paused = controller_.isPaused();
      QAction* pause = menu_.addAction(paused ? QStringLiteral("Resume Recording")
                                              : QStringLiteral("Pause Recording"));
      connect(pause, &QAction::triggered, this, [this] {
        if (controller_.isPaused()) {
          controller_.resume();
        } else {
          controller_.pause();
        }
      });
      addText(menuText(controller_.recordingName()));
      break;
    }
    case Case::stopping:
      addText(QStringLiteral("Saving\u2026"));
      break;
    case Case::idle:
      if (const auto& picked = controller_.pickedSource()) {
        recordItem(QStringLiteral("Start Recording"), toggle);
        connect(menu_.addAction(QStringLiteral("Choose Source\u2026")), &QAction::triggered, this,
                chooseSource);
        addText(QStringLiteral("Source: ") + menuText(picked->title));
      } else {
        recordItem(QStringLiteral("Choose a Source\u2026"), chooseSource);
      }
      break;
  }
}

void MenuBarMenu::scheduleRebuild() {
  if (rebuildPending_) return;
  rebuildPending_ = true;
  QTimer::singleShot(0, this, &MenuBarMenu::rebuild);
}

void MenuBarMenu::rebuild() {
  rebuildPending_ = false;
  menu_.clear();
  recent_.clear();
  addRecordingSection();
  menu_.addSeparator();

  const bool idle = controller_.state().is(RecordingController::State::Case::idle);
  connect(menu_.addAction(QStringLiteral("Open Brimlet")), &QAction::triggered, this,
          &MenuBarMenu::openMain);
  QAction* open = menu_.addAction(QStringLiteral("Open Recording\u2026"));
  open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
  open->setEnabled(idle);
  connect(open, &QAction::triggered, this, [this] {
    activateApplication();
    if (const auto folder = controller_.openRecording()) scenes_.openPreview(*folder);
  });
  QMenu* recent = &recent_;
  menu_.addMenu(recent);
  const auto& recents = controller_.recents();
  recent->setEnabled(idle && !recents.empty());
  for (std::size_t i = 0; i < recents.size() && i < recentItemCount; ++i) {
    const std::filesystem::path folder = recents[i].folder;
    connect(recent->addAction(menuText(recents[i].name)), &QAction::triggered, this,
            [this, folder] {
              activateApplication();
              scenes_.openPreview(folder);
            });
  }
  menu_.addSeparator();

  QAction* settings = menu_.addAction(QStringLiteral("Settings\u2026"));
  settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
  connect(settings, &QAction::triggered, this, [this] {
    navigation_.setShowsSettings(true);
    openMain();
  });
  QAction* updates = menu_.addAction(QStringLiteral("Check for Updates\u2026"));
  updates->setEnabled(updates_.canCheck());
  connect(updates, &QAction::triggered, this, [this] { updates_.checkForUpdates(); });
  connect(menu_.addAction(QStringLiteral("About Brimlet")), &QAction::triggered, this, [this] {
    navigation_.setSettingsPage(SettingsPage::about);
    navigation_.setShowsSettings(true);
    openMain();
  });
  menu_.addSeparator();

  QAction* quit = menu_.addAction(QStringLiteral("Quit Brimlet"));
  quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
  connect(quit, &QAction::triggered, this, [this] {
    if (quit_) quit_();
  });
}

}  // namespace brimlet
