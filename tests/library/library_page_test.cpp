#include "library/library_page.h"
#include "library/recent_list_view.h"
#include "library/section_label.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <fstream>

#include "../capture/controller_fixture.h"
#include "capture/recording_controller.h"
#include "capture/take_recorders_fake.h"
#include "library/recent_item_delegate.h"
#include "model/app_settings.h"
#include "model/look_preset_store.h"
#include "model/recording_bundle.h"
#include "model/recording_meta.h"
#include "model/settings_fakes.h"
#include "support/temp_dir.h"
#include "ui/hover_hint.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;

class LibraryPageTest : public ::testing::Test {
 protected:
  LibraryPageTest() {
    RecordingController::Services services;
    services.recorders = std::make_shared<testing::FakeTakeRecorders>();
    services.looks = &looks;
    services.moveToTrash = [this](const fs::path& folder) {
      if (trashFails) throw std::runtime_error("The Trash is full.");
      fs::remove_all(folder);
    };
    controller = std::make_unique<RecordingController>(settings, std::move(services));
  }

  // A recording folder with a meta.json of `duration` seconds.
  fs::path makeRecording(const fs::path& folder, const std::string& name, double duration) {
    const fs::path take = folder / (name + ".brimlet");
    fs::create_directories(take);
    RecordingMeta meta;
    meta.createdAt = Date{} + std::chrono::hours(480'000);
    meta.duration = duration;
    std::ofstream(take / "meta.json") << encodeRecordingJson(meta);
    return take;
  }

  // Scans on a worker; waits for the scan to be shown.
  static void rescan(LibraryPage& page) {
    Task<void> scanning = page.rescanLibrary();
    ASSERT_TRUE(testing::waitUntil([&] { return scanning.isDone(); }));
  }

  std::unique_ptr<LibraryPage> makePage() {
    auto page = std::make_unique<LibraryPage>(
        *controller, [this](const fs::path& folder) { edited.push_back(folder); });
    page->setTrashConfirmation([this](QWidget*, const RecentRecording& recording) {
      askedToTrash.push_back(recording.name);
      return confirmsTrash;
    });
    return page;
  }

  static std::vector<std::string> names(const std::vector<RecentRecording>& recordings) {
    std::vector<std::string> out;
    for (const auto& r : recordings) out.push_back(r.name);
    return out;
  }

  static std::vector<QString> menuTexts(QMenu& menu) {
    std::vector<QString> out;
    for (QAction* action : menu.actions()) {
      out.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return out;
  }

  testing::TempDir temp;
  fs::path recordings = temp / "Recordings";
  testing::SpyDefaults defaults;
  testing::FakePresence presence;
  testing::FakeLoginItem loginItem;
  AppSettings settings{
      defaults, AppSettings::Environment{presence, loginItem, {}, [this] { return recordings; }}};
  LookPresetStore looks{defaults, temp / "Presets"};
  std::unique_ptr<RecordingController> controller;
  std::vector<fs::path> edited;
  std::vector<std::string> askedToTrash;
  bool confirmsTrash = false;
  bool trashFails = false;
};

TEST_F(LibraryPageTest, ShowsTheScannedLibraryNarrowedAndSortedByTheStoredChoices) {
  makeRecording(recordings, "take 10", 5);
  makeRecording(recordings, "take 2", 754);
  makeRecording(recordings, "standup", 30);
  defaults.preset("librarySort", "name");
  defaults.preset("libraryLayout", "grid");
  auto page = makePage();
  rescan(*page);

  EXPECT_EQ(page->libraryLayout(), LibraryLayout::grid);
  EXPECT_EQ(names(page->shown()), (std::vector<std::string>{"standup", "take 2", "take 10"}));
  EXPECT_EQ(page->listView()->model()->rowCount(), 3);

  page->setSearch("  TAKE ");
  EXPECT_EQ(names(page->shown()), (std::vector<std::string>{"take 2", "take 10"}));
  page->setReversed(true);
  EXPECT_EQ(names(page->shown()), (std::vector<std::string>{"take 10", "take 2"}));
  page->setSort(LibrarySort::length);
  page->setLibraryLayout(LibraryLayout::list);
  EXPECT_EQ(names(page->shown()), (std::vector<std::string>{"take 10", "take 2"}));
  EXPECT_EQ(defaults.typedObject<std::string>("librarySort"), "length");
  EXPECT_EQ(defaults.typedObject<bool>("librarySortReversed"), true);
  EXPECT_EQ(defaults.typedObject<std::string>("libraryLayout"), "list");
  // The layout keeps the search.
  EXPECT_EQ(page->search(), "  TAKE ");

  page->setSearch("zzz");
  EXPECT_TRUE(page->shown().empty());
  EXPECT_EQ(page->emptyText(), "No recording matches \u201Czzz\u201D.");
  page->clearSearch();
  EXPECT_EQ(page->shown().size(), 3u);
  EXPECT_EQ(page->emptyText(), "");

  // A new page starts with an empty search and the stored choices.
  auto again = makePage();
  EXPECT_EQ(again->search(), "");
  EXPECT_EQ(again->sort(), LibrarySort::length);
  EXPECT_TRUE(again->isReversed());
}

TEST_F(LibraryPageTest, AnEmptyLibrarySaysSoWhateverTheSearch) {
  auto page = makePage();
  rescan(*page);
  EXPECT_EQ(page->emptyText(), "Recordings appear here.");
  page->setSearch("demo");
  EXPECT_EQ(page->emptyText(), "Recordings appear here.");
}

TEST_F(LibraryPageTest, ItemMenuOffersRemoveOnlyForOpenedRecordingsAndKeepsTheirFolder) {
  const fs::path scanned = makeRecording(recordings, "scanned", 5);
  const fs::path elsewhere = makeRecording(temp / "Elsewhere", "opened", 5);
  settings.rememberOpenedRecording(elsewhere);
  auto page = makePage();
  rescan(*page);
  ASSERT_EQ(page->shown().size(), 2u);
  const auto find = [&](const std::string& name) {
    for (const auto& r : page->shown()) {
      if (r.name == name) return r;
    }
    ADD_FAILURE() << name << " is not shown";
    return RecentRecording{};
  };

  QMenu scannedMenu;
  page->fillItemMenu(scannedMenu, find("scanned"));
  EXPECT_EQ(menuTexts(scannedMenu),
            (std::vector<QString>{"Edit", "Export\u2026", "Show in File Manager", "-",
                                  "Move to Trash\u2026"}));
  QMenu openedMenu;
  page->fillItemMenu(openedMenu, find("opened"));
  ASSERT_EQ(menuTexts(openedMenu),
            (std::vector<QString>{"Edit", "Export\u2026", "Show in File Manager", "-",
                                  "Remove from List", "Move to Trash\u2026"}));

  openedMenu.actions()[0]->trigger();
  EXPECT_EQ(edited, std::vector<fs::path>{elsewhere});

  // The rescan runs on a worker.
  openedMenu.actions()[4]->trigger();
  EXPECT_TRUE(testing::waitUntil([&] { return page->shown().size() == 1; }));
  EXPECT_EQ(names(page->shown()), std::vector<std::string>{"scanned"});
  EXPECT_TRUE(fs::exists(elsewhere));
  EXPECT_TRUE(fs::exists(scanned));
}

TEST_F(LibraryPageTest, ExportIsDisabledWhileAnyExportRuns) {
  makeRecording(recordings, "a", 5);
  auto page = makePage();
  rescan(*page);
  controller->recordingExport().setProgress(0.4);
  QMenu menu;
  page->fillItemMenu(menu, page->shown().front());
  EXPECT_FALSE(menu.actions()[1]->isEnabled());
  controller->recordingExport().setProgress(std::nullopt);
  QMenu after;
  page->fillItemMenu(after, page->shown().front());
  EXPECT_TRUE(after.actions()[1]->isEnabled());
}

TEST_F(LibraryPageTest, AMoveToTheTrashThatFailsIsToldOnThisPage) {
  const fs::path folder = makeRecording(recordings, "demo", 5);
  auto page = makePage();
  rescan(*page);
  auto* message = page->findChild<QLabel*>(QStringLiteral("trashError"));
  ASSERT_NE(message, nullptr);
  EXPECT_TRUE(message->isHidden());
  confirmsTrash = true;
  trashFails = true;
  page->askToTrash(page->shown().front());
  EXPECT_TRUE(fs::exists(folder));
  EXPECT_FALSE(message->isHidden());
  EXPECT_EQ(message->text(), QStringLiteral("Could not move it to the Trash: The Trash is full."));
  trashFails = false;
  page->askToTrash(page->shown().front());
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(message->isHidden());
}

TEST_F(LibraryPageTest, TrashAsksFirstAndCancelKeepsTheRecording) {
  const fs::path folder = makeRecording(recordings, "demo", 5);
  auto page = makePage();
  rescan(*page);
  const RecentRecording recording = page->shown().front();
  EXPECT_EQ(RecordingItemActions::trashTitle(recording),
            "Move \u201C"
            "demo"
            "\u201D to the Trash?");

  page->askToTrash(recording);
  EXPECT_EQ(askedToTrash, std::vector<std::string>{"demo"});
  EXPECT_TRUE(fs::exists(folder));
  EXPECT_EQ(page->shown().size(), 1u);

  confirmsTrash = true;
  page->askToTrash(recording);
  EXPECT_FALSE(fs::exists(folder));
  // The controller rescans off the main thread; the page rescans when shown.
  rescan(*page);
  EXPECT_TRUE(page->shown().empty());
}

TEST_F(LibraryPageTest, HoverButtonsShowUnderThePointerAndAnswerClicks) {
  const fs::path take = makeRecording(recordings, "demo", 5);
  for (LibraryLayout layout : {LibraryLayout::list, LibraryLayout::grid}) {
    SCOPED_TRACE(int(layout));
    edited.clear();
    askedToTrash.clear();
    auto page = makePage();
    page->setLibraryLayout(layout);
    page->resize(620, 500);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    RecentListView* view = page->listView();
    QWidget* viewport = view->viewport();
    // Showing the page reads the library on a worker.
    ASSERT_TRUE(testing::waitUntil([&] { return view->model()->rowCount() == 1; }, 10));
    const QRect item = view->visualRect(view->model()->index(0, 0));
    const std::vector<QRect> buttons = view->delegate()->actionRects(item);
    ASSERT_EQ(buttons.size(), 4u);
    const QPoint away(item.center().x(), item.bottom() + 40);
    ASSERT_LT(away.y(), viewport->height());

    QTest::mouseMove(viewport, away);
    const QImage plain = viewport->grab().toImage();
    QTest::mouseMove(viewport, item.center());
    QTest::mouseMove(viewport, buttons[0].center());
    const QImage hovered = viewport->grab().toImage();
    const qreal scale = hovered.devicePixelRatio();
    const QRect trashPixels(buttons[3].topLeft() * scale, buttons[3].size() * scale);
    EXPECT_NE(plain.copy(trashPixels), hovered.copy(trashPixels));
    QTest::mouseMove(viewport, away);
    EXPECT_EQ(viewport->grab().toImage().copy(trashPixels), plain.copy(trashPixels));

    // The icon buttons explain themselves in the hint bubble; a row's text buttons need not.
    const QString editHint = layout == LibraryLayout::grid ? QStringLiteral("Edit") : QString();
    EXPECT_EQ(view->delegate()->actionHint(item, buttons[0].center()), editHint);
    EXPECT_EQ(view->delegate()->actionHint(item, buttons[2].center()), "Show in File Manager");
    EXPECT_EQ(view->delegate()->actionHint(item, buttons[3].center()), "Move to Trash");
    EXPECT_EQ(view->delegate()->actionHint(item, away), QString());
    QTest::mouseMove(viewport, buttons[2].center());
    EXPECT_EQ(hoverHintText(viewport), "Show in File Manager");

    QTest::mouseClick(viewport, Qt::LeftButton, {}, buttons[0].center());
    EXPECT_EQ(edited, std::vector<fs::path>{take});
    QTest::mouseClick(viewport, Qt::LeftButton, {}, buttons[3].center());
    EXPECT_TRUE(testing::waitUntil([&] { return !askedToTrash.empty(); }, 5));
    EXPECT_TRUE(fs::exists(take));
  }
}

TEST_F(LibraryPageTest, AFailedThumbnailIsAskedAgainWhenItsItemComesBackIntoView) {
  // No screen movie in any of them: every thumbnail fails.
  for (int i = 0; i < 30; ++i) makeRecording(recordings, "take " + std::to_string(100 + i), 5);
  auto page = makePage();
  page->setLibraryLayout(LibraryLayout::list);
  page->resize(620, 500);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  RecentListView* view = page->listView();
  ASSERT_TRUE(testing::waitUntil([&] { return view->model()->rowCount() == 30; }, 10));
  const RecentRecording first = view->recordings().front();
  const RecentRecording last = view->recordings().back();
  ASSERT_TRUE(testing::waitUntil([&] { return view->delegate()->thumbnailFailed(first); }, 20));
  EXPECT_FALSE(view->delegate()->thumbnailFailed(last)) << "asked for while out of view";

  view->scrollToBottom();
  ASSERT_TRUE(testing::waitUntil([&] { return view->delegate()->thumbnailFailed(last); }, 20));
  EXPECT_FALSE(view->delegate()->thumbnailFailed(first)) << "the failure was remembered";

  // Back in view, it asks again (and fails again).
  view->scrollToTop();
  ASSERT_TRUE(testing::waitUntil([&] { return view->delegate()->thumbnailFailed(first); }, 20));
  EXPECT_FALSE(view->delegate()->thumbnailFailed(last));

  // The page left and shown again brings its items into view again.
  page->hide();
  EXPECT_FALSE(view->delegate()->thumbnailFailed(first)) << "the failure was remembered";
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  EXPECT_TRUE(testing::waitUntil([&] { return view->delegate()->thumbnailFailed(first); }, 20));
}

TEST(SectionLabel, ShowsItsTextInUpperCaseAboveTheContent) {
  auto* content = new QWidget;
  CaptionedField field(QStringLiteral("Save to"), content);
  EXPECT_EQ(field.label()->text(), "SAVE TO");
  EXPECT_EQ(content->parentWidget(), &field);
  field.label()->setCaption(QStringLiteral("Source"));
  EXPECT_EQ(field.label()->text(), "SOURCE");
}

}  // namespace
}  // namespace brimlet
