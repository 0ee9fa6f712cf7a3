// The main window's pages and the settings' pages at the desktop font sizes
// people use: laid out offscreen under a 9, 11 and 12 pt desktop font, with
// the texts of a first take, no text is cut.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app_window_fixture.h"
#include "library/library_page.h"
#include "library/recent_item_delegate.h"
#include "library/recent_list_view.h"
#include "library/record_page.h"
#include "support/plain_tooltips.h"
#include "support/text_fit.h"

namespace brimlet {
namespace {

class WindowFonts : public testing::AppWindowTest, public ::testing::WithParamInterface<int> {
 protected:
  // Every cut text of the window, under `what` it shows; and every hint there is the shared
  // bubble.
  static void expectAllFits(const QWidget& window, const std::string& what) {
    settle();
    for (const std::string& cut : testing::cutTexts(window)) {
      ADD_FAILURE() << what << " at " << GetParam() << " pt: " << cut;
    }
    for (const std::string& tip : testing::plainToolTips(window)) {
      ADD_FAILURE() << what << " has a plain tooltip: " << tip;
    }
  }

  // Nothing of the window scrolls that has room to show.
  static void expectNoScrollBars(const QWidget& window, const std::string& what) {
    settle();
    for (const QScrollBar* bar : window.findChildren<const QScrollBar*>()) {
      if (bar->isVisibleTo(&window)) {
        ADD_FAILURE() << what << " at " << GetParam() << " pt shows a scroll bar in "
                      << bar->parentWidget()->parentWidget()->metaObject()->className();
      }
    }
  }

  testing::DesktopFontSize font{GetParam()};
};

TEST_P(WindowFonts, TheRecordPageInEachOfItsFaces) {
  auto window = makeWindow();
  expectAllFits(*window, "the record page without a source");

  controller->sourcePicked(displaySource());
  settings.setShowsLivePreview(false);
  expectAllFits(*window, "the record page with a display");
  settings.setShowsLivePreview(true);
  expectAllFits(*window, "the record page with its preview");

  controller->setState(
      RecordingState::countingDown(std::chrono::system_clock::now() + std::chrono::seconds(3)));
  expectAllFits(*window, "the record page counting down");
  controller->setState(RecordingState::recording(std::chrono::system_clock::now()));
  expectAllFits(*window, "the record page recording");
  controller->setState(RecordingState::idle());

  // After the first take the page holds everything at once, still without scrolling.
  record(displaySource());
  ASSERT_TRUE(run(controller->stop()));
  ASSERT_TRUE(
      testing::waitUntil([&] { return RecordPage::lastRecording(*controller).has_value(); }, 10));
  expectAllFits(*window, "the record page after a take");
  expectNoScrollBars(*window, "the record page after a take");
}

TEST_P(WindowFonts, TheLibraryAsListAndGrid) {
  const auto now = std::chrono::system_clock::now();
  for (int i = 0; i < 3; ++i) {
    makeRecording(recordings, settings.makeRecordingName(now - std::chrono::hours(i)), 75 + i);
  }
  auto window = makeWindow();
  const QSize onRecordPage = window->size();
  navigation.setPage(MainNavigation::Page::library);
  settle();
  EXPECT_EQ(window->size(), onRecordPage)
      << "the window changed its size on the way to the library";
  LibraryPage* library = window->libraryPage();
  ASSERT_NE(library, nullptr);
  library->rescanLibrary();
  ASSERT_TRUE(testing::waitUntil([&] { return library->shown().size() == 3; }, 10));
  for (const LibraryLayout layout : {LibraryLayout::list, LibraryLayout::grid}) {
    library->setLibraryLayout(layout);
    const std::string what =
        layout == LibraryLayout::list ? "the library list" : "the library grid";
    expectAllFits(*window, what);
    expectNoScrollBars(*window, what);
    RecentListView* view = library->listView();
    if (layout == LibraryLayout::grid) {
      // Three columns: the first three cards on one row.
      const int top = view->visualRect(view->model()->index(0, 0)).top();
      for (int row = 1; row < 3; ++row) {
        EXPECT_EQ(view->visualRect(view->model()->index(row, 0)).top(), top)
            << what << " at " << GetParam() << " pt puts card " << row << " on a row below";
      }
    }
    // The default names differ only in their date and time: shown whole.
    for (int row = 0; row < view->model()->rowCount(); ++row) {
      const QModelIndex index = view->model()->index(row, 0);
      const QString name = index.data(Qt::DisplayRole).toString();
      EXPECT_LE(QFontMetrics(view->font()).horizontalAdvance(name),
                view->delegate()->nameRoom(view->visualRect(index)))
          << what << " at " << GetParam() << " pt cuts \"" << name.toStdString() << "\"";
    }
  }
}

TEST_P(WindowFonts, EverySettingsPage) {
  auto window = makeWindow();
  for (const auto& [page, name] : EnumNames<SettingsPage>::items) {
    window->openSettings(page);
    expectAllFits(*window, "the settings page " + std::string(name));
  }
}

INSTANTIATE_TEST_SUITE_P(DesktopFonts, WindowFonts, ::testing::ValuesIn(testing::desktopPointSizes),
                         testing::desktopPointSizeName);

}  // namespace
}  // namespace brimlet
