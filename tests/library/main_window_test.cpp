#include "library/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "library/library_page.h"
#include "library/main_sidebar.h"
#include "library/record_controls.h"
#include "library/record_page.h"
#include "support/keyboard_walk.h"
#include "ui/plain_hand_button.h"
#include "window_fixture.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;

class MainWindowTest : public testing::WindowTest {
 protected:
  std::unique_ptr<MainWindow> makeWindow() {
    return std::make_unique<MainWindow>(
        *controller,
        MainWindow::Services{navigation, looks, shortcuts, updates,
                             [this](const fs::path& folder) { opened.push_back(folder); },
                             [this] {
                               ++settingsViewsMade;
                               return new QWidget;
                             },
                             loggedChoices(), [this] { ++quits; }});
  }

  std::vector<fs::path> opened;
  int settingsViewsMade = 0;
  int quits = 0;
};

TEST_F(MainWindowTest, SidebarRowsFollowTheSettingsTheTakeAndTheLibrary) {
  auto window = makeWindow();
  Sidebar* sidebar = window->sidebar();
  // At least as described; more where the desktop's font needs it, and of a fixed size.
  EXPECT_GE(window->width(), 820);
  EXPECT_GE(window->height(), 560);
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_EQ(sidebar->width(), 200);
  EXPECT_EQ(sidebar->recordRow()->text(), "Record");
  EXPECT_EQ(sidebar->libraryRow()->text(), "Library");
  EXPECT_TRUE(sidebar->recordRow()->isSelected());
  EXPECT_FALSE(sidebar->libraryRow()->isSelected());
  EXPECT_EQ(sidebar->settingsButton()->accessibleName(), "Settings");

  // The red dot only while a take records; the count only with recordings.
  const std::pair<RecordingState, bool> dots[] = {
      {RecordingState::countingDown(Date{} + std::chrono::seconds(9)), false},
      {RecordingState::starting(), false},
      {RecordingState::recording(Date{}), true},
      {RecordingState::stopping(), false},
      {RecordingState::idle(), false},
  };
  for (const auto& [state, dot] : dots) {
    controller->setState(state);
    EXPECT_EQ(sidebar->recordRow()->showsTrailingDot(), dot) << int(state.which);
  }
  EXPECT_EQ(sidebar->libraryRow()->trailingText(), "");
  std::vector<RecentRecording> twelve(12);
  for (int i = 0; i < 12; ++i) twelve[size_t(i)].folder = "/r/" + std::to_string(i) + ".brimlet";
  controller->setRecents(twelve);
  EXPECT_EQ(sidebar->libraryRow()->trailingText(), "12");

  // While the settings show the rows are the eight settings pages.
  navigation.setShowsSettings(true);
  EXPECT_TRUE(sidebar->recordRow()->isHidden());
  std::vector<QString> titles;
  for (const auto& [page, name] : EnumNames<SettingsPage>::items) {
    SidebarRow* row = sidebar->settingsRow(page);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isHidden());
    titles.push_back(row->text());
  }
  EXPECT_EQ(titles, (std::vector<QString>{"General", "Recording", "Export", "Keyboard",
                                          "Permissions", "AI Agents", "Updates", "About"}));
  EXPECT_TRUE(sidebar->settingsRow(SettingsPage::general)->isSelected());
  EXPECT_EQ(sidebar->settingsButton()->accessibleName(), "Close Settings");
}

TEST_F(MainWindowTest, StoredSettingsPageOpensTheSettingsThereOrAtGeneral) {
  const std::pair<std::string, SettingsPage> stored[] = {
      {"agents", SettingsPage::agents},
      {"keyboard", SettingsPage::keyboard},
      {"sharing", SettingsPage::general},
  };
  for (const auto& [name, page] : stored) {
    defaults.preset("settingsPage", name);
    MainNavigation fresh(defaults);
    MainWindow window(*controller,
                      {fresh, looks, shortcuts, updates, {}, [] { return new QWidget; }, {}, {}});
    fresh.setShowsSettings(true);
    for (const auto& [each, rawName] : EnumNames<SettingsPage>::items) {
      EXPECT_EQ(window.sidebar()->settingsRow(each)->isSelected(), each == page) << name;
    }
  }
}

TEST_F(MainWindowTest, SettingsOpenOverThePageAndCloseBackToIt) {
  auto window = makeWindow();
  ASSERT_NE(window->recordPage(), nullptr);
  window->sidebar()->libraryRow()->click();
  LibraryPage* library = window->libraryPage();
  ASSERT_NE(library, nullptr);
  library->setSearch("demo");

  window->sidebar()->settingsButton()->click();
  EXPECT_TRUE(navigation.showsSettings());
  EXPECT_EQ(settingsViewsMade, 1);
  EXPECT_EQ(window->libraryPage(), nullptr);
  ASSERT_NE(window->closeSettingsButton(), nullptr);
  EXPECT_EQ(window->closeSettingsButton()->shortcut(), QKeySequence(Qt::Key_Escape));

  window->closeSettingsButton()->click();
  EXPECT_FALSE(navigation.showsSettings());
  EXPECT_EQ(window->closeSettingsButton(), nullptr);
  ASSERT_NE(window->libraryPage(), nullptr);
  // The library page is made anew: its search starts empty.
  EXPECT_EQ(window->libraryPage()->search(), "");

  // The record page's Fix… opens the settings at Permissions.
  window->sidebar()->recordRow()->click();
  window->openSettings(SettingsPage::permissions);
  EXPECT_TRUE(navigation.showsSettings());
  EXPECT_EQ(navigation.settingsPage(), SettingsPage::permissions);
  EXPECT_EQ(defaults.typedObject<std::string>("settingsPage"), "permissions");
  window->sidebar()->settingsButton()->click();
  EXPECT_NE(window->recordPage(), nullptr);
}

TEST_F(MainWindowTest, SelectedRowsChangeNothingButTheSettingsRowWritesAgain) {
  testing::CallLog log;
  testing::SpyDefaults logged(&log);
  MainNavigation fresh(logged);
  MainWindow window(*controller,
                    {fresh, looks, shortcuts, updates, {}, [] { return new QWidget; }, {}, {}});
  QSignalSpy pages(&fresh, &MainNavigation::pageChanged);
  window.sidebar()->recordRow()->click();
  EXPECT_EQ(pages.count(), 0);

  fresh.setShowsSettings(true);
  window.sidebar()->settingsRow(SettingsPage::general)->click();
  window.sidebar()->settingsRow(SettingsPage::general)->click();
  EXPECT_EQ(log,
            (testing::CallLog{"set settingsPage=\"general\"", "set settingsPage=\"general\""}));
}

TEST_F(MainWindowTest, EscapeClosesTheSettingsOnlyWhileTheyShow) {
  auto window = makeWindow();
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  navigation.setPage(MainNavigation::Page::library);

  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_FALSE(navigation.showsSettings());
  EXPECT_NE(window->libraryPage(), nullptr);

  navigation.setShowsSettings(true);
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_TRUE(testing::waitUntil([&] { return !navigation.showsSettings(); }, 5));
  EXPECT_NE(window->libraryPage(), nullptr);
  EXPECT_EQ(navigation.page(), MainNavigation::Page::library);
}

TEST_F(MainWindowTest, MoreMenuChecksForUpdatesAndQuits) {
  auto window = makeWindow();
  QMenu* menu = window->sidebar()->moreButton()->menu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_EQ(menu->actions()[0]->text(), "Check for Updates\u2026");
  // This platform's updater never can check.
  EXPECT_FALSE(menu->actions()[0]->isEnabled());
  EXPECT_TRUE(menu->actions()[1]->isSeparator());
  EXPECT_EQ(menu->actions()[2]->text(), "Quit Brimlet");
  menu->actions()[2]->trigger();
  EXPECT_EQ(quits, 1);
}

TEST_F(MainWindowTest, PagesOpenRecordingsThroughTheEditorAction) {
  const fs::path take = makeRecording(recordings, "demo", 5);
  auto window = makeWindow();
  navigation.setPage(MainNavigation::Page::library);
  LibraryPage* library = window->libraryPage();
  ASSERT_NE(library, nullptr);
  Task<void> scanning = library->rescanLibrary();
  ASSERT_TRUE(testing::waitUntil([&] { return scanning.isDone(); }));
  ASSERT_EQ(library->shown().size(), 1u);
  library->actions().edit(library->shown().front());
  EXPECT_EQ(opened, std::vector<fs::path>{take});
}

}  // namespace
}  // namespace brimlet

namespace brimlet {
namespace {

TEST_F(MainWindowTest, TabReadsTheSidebarThenThePageAndReturnPresses) {
  controller->sourcePicked(displaySource());
  settings.setShowsLivePreview(false);
  auto window = makeWindow();
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QCoreApplication::processEvents();

  std::vector<std::string> heard;
  for (const QWidget* control : testing::tabWalk(*window->sidebar()->recordRow())) {
    heard.push_back(testing::describedControl(control));
  }
  // The banner's "Fix…" comes between the devices and the record button, as it reads; the
  // folder line last.
  const std::vector<std::string> reading = {
      "Record",       "Library",       "Settings",  "More",      "Source", "Name",
      "System audio", "No microphone", "No camera", "Fix\u2026", "Record", recordings.string()};
  EXPECT_EQ(heard, reading);

  // Return presses the row that holds the focus, as Space does.
  window->sidebar()->libraryRow()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(window->sidebar()->libraryRow(), Qt::Key_Return);
  EXPECT_TRUE(testing::waitUntil([&] { return window->libraryPage() != nullptr; }, 2));
}

}  // namespace
}  // namespace brimlet
