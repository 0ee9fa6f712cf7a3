#include "settings/settings_view.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>

#include "settings/about_page.h"
#include "settings/export_page.h"
#include "settings/updates_page.h"
#include "settings_fixture.h"
#include "ui/desktop_font.h"

namespace brimlet {
namespace {

using testing::SettingsFixture;

QString headerText(const SettingsView& view) {
  for (QLabel* label : view.findChildren<QLabel*>()) {
    if (label->font().pointSizeF() == desktopFont(20).pointSizeF()) return label->text();
  }
  return {};
}

TEST(SettingsView, StoredPageOpensAndAnythingElseOpensGeneral) {
  const std::vector<std::pair<std::string, SettingsPage>> cases = {
      {"general", SettingsPage::general},         {"recording", SettingsPage::recording},
      {"export", SettingsPage::exportPage},       {"keyboard", SettingsPage::keyboard},
      {"permissions", SettingsPage::permissions}, {"agents", SettingsPage::agents},
      {"updates", SettingsPage::updates},         {"about", SettingsPage::about},
      {"General", SettingsPage::general},         {"", SettingsPage::general},
      {"agent", SettingsPage::general},
  };
  for (const auto& [stored, page] : cases) {
    SettingsFixture f;
    f.defaults.preset("settingsPage", stored);
    auto view = f.makeView();
    EXPECT_EQ(view->page(), page) << stored;
    EXPECT_EQ(headerText(*view), settingsPageTitle(page)) << stored;
  }
}

TEST(SettingsView, SidebarListsThePagesAndWritesTheChoiceEachTime) {
  SettingsFixture f;
  auto view = f.makeView();
  auto* sidebar = view->findChild<QListWidget*>();
  ASSERT_NE(sidebar, nullptr);
  ASSERT_EQ(sidebar->count(), 8);
  EXPECT_EQ(sidebar->item(5)->text(), "AI Agents");
  EXPECT_EQ(sidebar->item(7)->text(), "About");

  sidebar->setCurrentRow(5);
  EXPECT_EQ(view->page(), SettingsPage::agents);
  EXPECT_EQ(headerText(*view), "AI Agents");
  EXPECT_EQ(f.defaults.string("settingsPage"), "agents");

  f.defaults.writes.clear();
  f.navigation().setSettingsPage(SettingsPage::agents);
  EXPECT_EQ(f.defaults.writes, std::vector<std::string>{"settingsPage"});

  f.navigation().setSettingsPage(SettingsPage::exportPage);
  EXPECT_EQ(sidebar->currentRow(), 2);
  EXPECT_NE(qobject_cast<ExportPage*>(view->pageWidget()), nullptr);
  f.navigation().setSettingsPage(SettingsPage::updates);
  EXPECT_NE(qobject_cast<UpdatesPage*>(view->pageWidget()), nullptr);
  f.navigation().setSettingsPage(SettingsPage::about);
  EXPECT_NE(qobject_cast<AboutPage*>(view->pageWidget()), nullptr);
}

TEST(SettingsView, RefreshesOnShowingAndOnBecomingActiveButNotOnAPageSwitch) {
  SettingsFixture f;
  auto view = f.makeView();
  EXPECT_EQ(f.refreshes, 0);
  emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
  EXPECT_EQ(f.refreshes, 0) << "hidden views do not refresh";

  view->show();
  EXPECT_EQ(f.refreshes, 1);
  f.navigation().setSettingsPage(SettingsPage::permissions);
  f.navigation().setSettingsPage(SettingsPage::recording);
  EXPECT_EQ(f.refreshes, 1);

  emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_EQ(f.refreshes, 1);
  emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
  EXPECT_EQ(f.refreshes, 2);

  view->hide();
  view->show();
  EXPECT_EQ(f.refreshes, 3);
}

}  // namespace
}  // namespace brimlet
