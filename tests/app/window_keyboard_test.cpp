// The main window by the keyboard alone: Tab reaches every control of the
// library and of every settings page, sidebar first, then the page, each as
// it reads; Return presses the control that has the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <string>
#include <vector>

#include "app_window_fixture.h"
#include "library/library_page.h"
#include "library/main_sidebar.h"
#include "support/keyboard_walk.h"
#include "ui/plain_hand_button.h"

namespace brimlet {
namespace {

class WindowKeyboard : public testing::AppWindowTest {
 protected:
  // The window's controls as Tab reaches them from the sidebar's first row.
  std::vector<QWidget*> walkWindow(MainWindow& window) {
    settle();
    Sidebar& sidebar = *window.sidebar();
    return testing::tabWalk(navigation.showsSettings() ? *sidebar.settingsRow(SettingsPage::general)
                                                       : *sidebar.recordRow());
  }

  // Tells what Tab misses of the window or takes out of order.
  void expectReachable(MainWindow& window, const std::string& what) {
    const std::vector<QWidget*> walk = walkWindow(window);
    for (const std::string& missed : testing::unreached(window, walk)) {
      ADD_FAILURE() << what << ": Tab never reaches " << missed;
    }
    for (QWidget* area : {static_cast<QWidget*>(window.sidebar()), window.currentPage()}) {
      for (const std::string& step : testing::stepsAgainstReading(*area, walk)) {
        ADD_FAILURE() << what << ": Tab goes against reading: " << step;
      }
    }
  }
};

TEST_F(WindowKeyboard, TabReachesEveryControlOfTheLibraryAndOfEverySettingsPage) {
  const auto now = std::chrono::system_clock::now();
  for (int i = 0; i < 2; ++i) {
    makeRecording(recordings, settings.makeRecordingName(now - std::chrono::hours(i)), 30);
  }
  auto window = makeWindow();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

  navigation.setPage(MainNavigation::Page::library);
  settle();
  window->libraryPage()->rescanLibrary();
  ASSERT_TRUE(testing::waitUntil([&] { return window->libraryPage()->shown().size() == 2; }, 10));
  expectReachable(*window, "the library");
  // The list-or-grid choice is one stop, its arrows move to the other face,
  // Space takes it.
  QAbstractButton* list = nullptr;
  for (QAbstractButton* button : window->libraryPage()->findChildren<QAbstractButton*>()) {
    if (button->accessibleName() == "List") list = button;
  }
  ASSERT_NE(list, nullptr);
  list->setFocus(Qt::TabFocusReason);
  QTest::keyClick(list, Qt::Key_Right);
  ASSERT_EQ(testing::describedControl(QApplication::focusWidget()), "Grid");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(window->libraryPage()->libraryLayout(), LibraryLayout::grid);

  for (const auto& [page, name] : EnumNames<SettingsPage>::items) {
    window->openSettings(page);
    expectReachable(*window, "the settings page " + std::string(name));
  }

  // The close button over the settings reads first on the page, and
  // Return presses it.
  PlainHandButton* close = window->closeSettingsButton();
  ASSERT_NE(close, nullptr);
  const std::vector<QWidget*> walk = walkWindow(*window);
  const auto firstOfPage = std::find_if(walk.begin(), walk.end(), [&](QWidget* widget) {
    return !window->sidebar()->isAncestorOf(widget);
  });
  ASSERT_NE(firstOfPage, walk.end());
  EXPECT_EQ(*firstOfPage, close) << testing::describedControl(*firstOfPage);
  close->setFocus(Qt::TabFocusReason);
  QTest::keyClick(close, Qt::Key_Return);
  EXPECT_TRUE(testing::waitUntil([&] { return !navigation.showsSettings(); }, 2));
}

}  // namespace
}  // namespace brimlet
