// The tray item's menu: its items, texts and enabling in each state.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "../capture/controller_fixture.h"
#include "app/app_commands.h"
#include "app/menu_bar_menu.h"
#include "app/window_scenes.h"
#include "ui/app_updates.h"
#include "ui/main_navigation.h"
#include "ui/shortcut_store.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;

struct Item {
  std::string text;
  bool enabled;
  std::string shortcut;
  bool operator==(const Item&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Item& item) {
  return out << '"' << item.text << "\" " << (item.enabled ? "on" : "off") << ' ' << item.shortcut;
}

std::vector<Item> itemsOf(const QMenu& menu) {
  std::vector<Item> items;
  for (const QAction* action : menu.actions()) {
    // As the menu shows it: "&&" reads "&", a lone "&" marks a shortcut letter.
    items.push_back({action->isSeparator() ? "---" : action->iconText().toStdString(),
                     action->isEnabled(),
                     action->shortcut().toString(QKeySequence::PortableText).toStdString()});
  }
  return items;
}

class MenuBarMenuTest : public testing::ControllerTest {
 protected:
  MenuBarMenuTest() { settings.setRecordingsFolder(recordings); }

  std::vector<Item> items() {
    menu.rebuild();
    return itemsOf(*menu.menu());
  }
  // The items below the recording section, which differ only in enabling.
  static std::vector<Item> fixedItems(bool idle, bool hasRecents) {
    return {{"---", true, ""},
            {"Open Brimlet", true, ""},
            {"Open Recording\u2026", idle, "Ctrl+O"},
            {"Recent Recordings", idle && hasRecents, ""},
            {"---", true, ""},
            {"Settings\u2026", true, "Ctrl+,"},
            {"Check for Updates\u2026", false, ""},
            {"About Brimlet", true, ""},
            {"---", true, ""},
            {"Quit Brimlet", true, "Ctrl+Q"}};
  }
  static std::vector<Item> with(std::vector<Item> section, bool idle, bool hasRecents = false) {
    for (Item& item : fixedItems(idle, hasRecents)) section.push_back(item);
    return section;
  }

  ShortcutStore shortcuts{defaults};
  AppUpdates updates{makePlatformUpdater()};
  MainNavigation navigation{defaults};
  WindowScenes scenes;
  int quits = 0;
  MenuBarMenu menu{*controller, shortcuts, updates, navigation, scenes, [this] { ++quits; }};
  const std::string record = "Ctrl+Alt+Shift+R";
};

TEST_F(MenuBarMenuTest, RecordingSectionFollowsTheState) {
  EXPECT_EQ(items(), with({{"Choose a Source\u2026", true, record}}, true));

  controller->sourcePicked(displaySource());
  EXPECT_EQ(items(), with({{"Start Recording", true, record},
                           {"Choose Source\u2026", true, ""},
                           {"Source: Display", false, ""}},
                          true));

  recorders->holdScreenStart = true;
  Task<void> starting = controller->start();
  ASSERT_TRUE(testing::waitUntil([&] { return controller->state().is(Case::starting); }));
  EXPECT_EQ(items(), with({{"Starting\u2026", false, ""}}, false));
  recorders->holdScreenStart = false;
  ASSERT_TRUE(run(std::move(starting)));
  ASSERT_TRUE(controller->state().is(Case::recording));
  const std::string name = controller->recordingName();
  EXPECT_EQ(
      items(),
      with({{"Stop Recording", true, record}, {"Pause Recording", true, ""}, {name, false, ""}},
           false));
  EXPECT_FALSE(menu.labelText().isEmpty()) << "the tray shows the elapsed time";

  controller->pause();
  EXPECT_EQ(items()[1], (Item{"Resume Recording", true, ""}));

  // Cleared, the global shortcut is shown on no item.
  shortcuts.clear(EditableShortcut::globalRecord);
  EXPECT_EQ(items()[0], (Item{"Stop Recording", true, ""}));

  ASSERT_TRUE(run(controller->stop()));
  EXPECT_TRUE(menu.labelText().isEmpty());
}

TEST_F(MenuBarMenuTest, RecentRecordingsShowsTheFirstFiveAndOpensTheirEditor) {
  std::vector<RecentRecording> recents;
  for (int i = 0; i < 7; ++i) {
    const fs::path folder = recordings / ("Take " + std::to_string(i) + ".brimlet");
    fs::create_directories(folder);
    recents.push_back(RecentRecording{folder, "Take " + std::to_string(i), {}, {}});
  }
  controller->setRecents(recents);
  EXPECT_EQ(items(), with({{"Choose a Source\u2026", true, record}}, true, true));

  QMenu* recent = nullptr;
  for (QAction* action : menu.menu()->actions()) {
    if (action->menu() != nullptr) recent = action->menu();
  }
  ASSERT_NE(recent, nullptr);
  std::vector<std::string> titles;
  for (const Item& item : itemsOf(*recent)) titles.push_back(item.text);
  EXPECT_EQ(titles, (std::vector<std::string>{"Take 0", "Take 1", "Take 2", "Take 3", "Take 4"}));

  std::vector<fs::path> opened;
  scenes.setPreviewFactory([&opened](const fs::path& folder) {
    opened.push_back(folder);
    return new QWidget();
  });
  recent->actions()[2]->trigger();
  EXPECT_EQ(opened, (std::vector<fs::path>{fs::canonical(recents[2].folder)}));
}

TEST_F(MenuBarMenuTest, NamesAndTitlesShowTheirAmpersands) {
  PickedSource picked = windowSource();
  picked.title = "Cartoons: Tom & Jerry";
  controller->sourcePicked(picked);
  const fs::path folder = recordings / "Tom & Jerry.brimlet";
  fs::create_directories(folder);
  controller->setRecents({RecentRecording{folder, "Tom & Jerry", {}, {}}});
  EXPECT_EQ(items()[2], (Item{"Source: Cartoons: Tom & Jerry", false, ""}));
  for (QAction* action : menu.menu()->actions()) {
    if (action->menu() == nullptr) continue;
    EXPECT_EQ(itemsOf(*action->menu())[0].text, "Tom & Jerry");
  }
}

TEST_F(MenuBarMenuTest, FixedItemsOpenTheWindowsAndQuit) {
  auto trigger = [this](const std::string& text) {
    for (QAction* action : menu.menu()->actions()) {
      if (action->text().toStdString() == text) return action->trigger();
    }
    FAIL() << "no item " << text;
  };
  menu.rebuild();
  trigger("About Brimlet");
  EXPECT_TRUE(navigation.showsSettings());
  EXPECT_EQ(navigation.settingsPage(), SettingsPage::about);
  ASSERT_NE(scenes.mainWindow(), nullptr);
  EXPECT_TRUE(scenes.mainWindow()->isVisible());
  trigger("Quit Brimlet");
  EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace brimlet

namespace brimlet {
namespace {

TEST(AppCommandsTest, AboutAndSettingsShowTheirPagesInTheMainWindow) {
  testing::SpyDefaults defaults;
  MainNavigation navigation(defaults);
  AppUpdates updates(makePlatformUpdater());
  WindowScenes scenes;
  int quits = 0;
  AppCommands commands(navigation, updates, scenes, [&quits] { ++quits; });
  std::vector<std::string> texts;
  for (const QAction* action : commands.actions()) {
    texts.push_back(action->text().toStdString() + " " +
                    action->shortcut().toString(QKeySequence::PortableText).toStdString());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"About Brimlet ", "Check for Updates\u2026 ",
                                             "Settings\u2026 Ctrl+,", "Quit Brimlet Ctrl+Q"}));
  EXPECT_FALSE(commands.checkForUpdates()->isEnabled()) << "packages update the application";

  navigation.setSettingsPage(SettingsPage::keyboard);
  commands.settings()->trigger();
  EXPECT_TRUE(navigation.showsSettings());
  EXPECT_EQ(navigation.settingsPage(), SettingsPage::keyboard) << "Settings keeps the last page";
  ASSERT_NE(scenes.mainWindow(), nullptr);
  EXPECT_TRUE(scenes.mainWindow()->isVisible());

  navigation.setShowsSettings(false);
  commands.about()->trigger();
  EXPECT_TRUE(navigation.showsSettings());
  EXPECT_EQ(navigation.settingsPage(), SettingsPage::about);
  commands.quit()->trigger();
  EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace brimlet
