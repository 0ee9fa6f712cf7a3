#include "ui/main_navigation.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include "platform/defaults.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

using platform::JsonFileDefaults;

TEST(MainNavigation, SettingsPageSurvivesALaunchUnderItsStoredName) {
  testing::TempDir dir;
  const auto file = dir / "defaults.json";
  {
    JsonFileDefaults defaults(file);
    MainNavigation navigation(defaults);
    EXPECT_EQ(navigation.settingsPage(), SettingsPage::general);
    navigation.setSettingsPage(SettingsPage::agents);
  }
  JsonFileDefaults relaunched(file);
  EXPECT_EQ(relaunched.typedObject<std::string>("settingsPage"), "agents");
  MainNavigation navigation(relaunched);
  EXPECT_EQ(navigation.settingsPage(), SettingsPage::agents);
  EXPECT_EQ(navigation.page(), MainNavigation::Page::record);
  EXPECT_FALSE(navigation.showsSettings());

  for (SettingsPage page : allEnumCases<SettingsPage>()) {
    navigation.setSettingsPage(page);
    EXPECT_EQ(MainNavigation(relaunched).settingsPage(), page) << enumName(page);
  }
  EXPECT_EQ(relaunched.typedObject<std::string>("settingsPage"), "about");
  navigation.setSettingsPage(SettingsPage::exportPage);
  EXPECT_EQ(relaunched.typedObject<std::string>("settingsPage"), "export");
}

TEST(MainNavigation, AStoredValueNamingNoPageGivesGeneralAndStaysStored) {
  const platform::DefaultsValue stored[] = {std::string("Agents"), std::string(""),
                                            std::string("advanced"), std::int64_t{3}, true};
  for (const platform::DefaultsValue& value : stored) {
    testing::TempDir dir;
    const auto file = dir / "defaults.json";
    JsonFileDefaults(file).set("settingsPage", value);
    const std::string before = testing::readFile(file);
    JsonFileDefaults defaults(file);
    EXPECT_EQ(MainNavigation(defaults).settingsPage(), SettingsPage::general);
    EXPECT_EQ(testing::readFile(file), before);
  }
  testing::TempDir empty;
  JsonFileDefaults missing(empty / "defaults.json");
  EXPECT_EQ(MainNavigation(missing).settingsPage(), SettingsPage::general);
  EXPECT_FALSE(std::filesystem::exists(empty / "defaults.json"));
}

TEST(MainNavigation, TellsOnlyOfChangesButSavesTheSamePageAgain) {
  testing::TempDir dir;
  const auto file = dir / "defaults.json";
  JsonFileDefaults defaults(file);
  MainNavigation navigation(defaults);
  QSignalSpy pages(&navigation, &MainNavigation::pageChanged);
  QSignalSpy shows(&navigation, &MainNavigation::showsSettingsChanged);
  QSignalSpy settingsPages(&navigation, &MainNavigation::settingsPageChanged);

  navigation.setPage(MainNavigation::Page::record);
  navigation.setShowsSettings(false);
  EXPECT_EQ(pages.count(), 0);
  EXPECT_EQ(shows.count(), 0);
  navigation.setPage(MainNavigation::Page::library);
  navigation.setPage(MainNavigation::Page::library);
  navigation.setShowsSettings(true);
  navigation.setShowsSettings(true);
  EXPECT_EQ(pages.count(), 1);
  EXPECT_EQ(shows.count(), 1);

  // The page it already has is written all the same, without a change told.
  EXPECT_FALSE(std::filesystem::exists(file));
  navigation.setSettingsPage(SettingsPage::general);
  EXPECT_EQ(settingsPages.count(), 0);
  EXPECT_EQ(defaults.typedObject<std::string>("settingsPage"), "general");
  defaults.flush();
  EXPECT_TRUE(std::filesystem::exists(file));
  navigation.setSettingsPage(SettingsPage::about);
  navigation.setSettingsPage(SettingsPage::about);
  EXPECT_EQ(settingsPages.count(), 1);
}

TEST(SettingsPage, TitlesAndSymbolsOfTheSidebar) {
  EXPECT_EQ(settingsPageTitle(SettingsPage::agents), "AI Agents");
  EXPECT_EQ(settingsPageTitle(SettingsPage::exportPage), "Export");
  EXPECT_EQ(settingsPageSymbol(SettingsPage::general), "gearshape");
  EXPECT_EQ(settingsPageSymbol(SettingsPage::updates), "arrow.triangle.2.circlepath");
  EXPECT_EQ(allEnumCases<SettingsPage>().size(), 8U);
  EXPECT_EQ(allEnumCases<SettingsPage>().front(), SettingsPage::general);
  EXPECT_EQ(allEnumCases<SettingsPage>().back(), SettingsPage::about);
}

}  // namespace
}  // namespace brimlet
