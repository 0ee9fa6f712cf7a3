#include "settings/general_page.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>

#include "platform/autostart.h"
#include "settings_fixture.h"
#include "ui/abbreviated_path.h"
#include "ui/elided_label.h"
#include "ui/hover_hint.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;
using testing::SettingsFixture;

// 2024-03-05 14:07:09 local time.
Date exampleMoment() {
  const QDateTime local(QDate(2024, 3, 5), QTime(14, 7, 9));
  return Date(std::chrono::milliseconds(local.toMSecsSinceEpoch()));
}

TEST(GeneralPage, ExampleFollowsTheTemplateAsItIsTyped) {
  SettingsFixture f;
  GeneralPage page(f.settings, exampleMoment);
  EXPECT_EQ(page.nameField()->placeholderText(), "Brimlet {date} {time}");
  EXPECT_EQ(page.exampleLabel()->text(), "Brimlet 2024-03-05 14.07.09");
  const std::vector<std::pair<QString, QString>> cases = {
      {"Take {time} {time}", "Take 14.07.09 14.07.09"},
      {"a/b:c {date}", "a-b-c 2024-03-05"},
      {"", "Brimlet 2024-03-05 14.07.09"},
      {"  .demo.brimlet", "demo"},
  };
  for (const auto& [typed, example] : cases) {
    page.nameField()->selectAll();
    page.nameField()->del();
    QTest::keyClicks(page.nameField(), typed);
    EXPECT_EQ(f.settings.nameTemplate(), typed.toStdString());
    EXPECT_EQ(page.exampleLabel()->text(), example) << typed.toStdString();
  }
}

TEST(GeneralPage, ResetRowOnlyWithAFolderOfTheUsersOwn) {
  SettingsFixture f;
  GeneralPage page(f.settings, exampleMoment);
  EXPECT_EQ(page.folderPath()->text(), abbreviatedPath(f.dir / "Videos"));
  EXPECT_TRUE(page.resetRow()->isHidden());

  f.picked = f.dir / "Chosen";
  fs::create_directories(*f.picked);
  page.chooseButton()->click();
  EXPECT_EQ(page.folderPath()->text(), abbreviatedPath(*f.picked));
  EXPECT_FALSE(page.resetRow()->isHidden());
  EXPECT_EQ(page.resetButton()->text(), "Use " + abbreviatedPath(f.dir / "Videos"));

  page.resetButton()->click();
  EXPECT_TRUE(f.settings.usesDefaultRecordingsFolder());
  EXPECT_TRUE(page.resetRow()->isHidden());
  EXPECT_EQ(page.folderPath()->text(), abbreviatedPath(f.dir / "Videos"));
}

TEST(GeneralPage, ALongFolderPathIsCutInTheMiddleAndShownWholeInItsHint) {
  SettingsFixture f;
  f.picked = f.dir / "Projects for the customer with the rather long name" / "Screen recordings" /
             "Final takes of the week";
  fs::create_directories(*f.picked);
  GeneralPage page(f.settings, exampleMoment);
  page.resize(640, 600);
  page.show();
  page.chooseButton()->click();
  const QString path = abbreviatedPath(*f.picked);
  auto* label = dynamic_cast<ElidedLabel*>(page.folderPath());
  ASSERT_NE(label, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  EXPECT_EQ(label->text(), path);
  const QString shown = label->shownText();
  ASSERT_NE(shown, path) << "the path fits: the test needs a longer one";
  const qsizetype cut = shown.indexOf(QChar(0x2026));
  ASSERT_GT(cut, 0);
  EXPECT_LT(cut, shown.size() - 1) << "cut at its end";
  EXPECT_TRUE(path.startsWith(shown.left(cut)));
  EXPECT_TRUE(path.endsWith(shown.mid(cut + 1)));
  EXPECT_TRUE(shown.endsWith("week"));
  EXPECT_EQ(hoverHintText(page.folderPath()), path);
}

TEST(GeneralPage, TheLastPresenceLeftCannotBeTurnedOff) {
  struct Case {
    bool dock, tray, dockEnabled, trayEnabled;
  };
  for (const Case& c : {Case{true, true, true, true}, Case{true, false, false, true},
                        Case{false, true, true, false}}) {
    SettingsFixture f;
    f.settings.setShowsInDock(c.dock);
    f.settings.setShowsInMenuBar(c.tray);
    f.settings.setShowsInDock(c.dock);
    GeneralPage page(f.settings, exampleMoment);
    EXPECT_EQ(page.dockToggle()->isChecked(), c.dock);
    EXPECT_EQ(page.trayToggle()->isChecked(), c.tray);
    EXPECT_EQ(page.dockToggle()->isEnabled(), c.dockEnabled) << c.dock << c.tray;
    EXPECT_EQ(page.trayToggle()->isEnabled(), c.trayEnabled) << c.dock << c.tray;
  }
  SettingsFixture f;
  GeneralPage page(f.settings, exampleMoment);
  page.dockToggle()->click();
  EXPECT_FALSE(f.settings.showsInDock());
  EXPECT_FALSE(page.trayToggle()->isEnabled());
  EXPECT_EQ(f.defaults.boolean("showsInDock"), false);
}

TEST(GeneralPage, LaunchAtLoginWritesTheAutostartEntryAndShowsAFailure) {
  SettingsFixture f;
  const fs::path entry = f.dir / "config" / "autostart" / "brimlet.desktop";
  platform::AutostartLoginItem loginItem(entry, "/usr/bin/brimlet");
  AppSettings settings(f.defaults, {f.presence, loginItem, {}, [&f] { return f.dir / "Videos"; }});
  GeneralPage page(settings, exampleMoment);
  EXPECT_FALSE(page.loginToggle()->isChecked());
  EXPECT_TRUE(page.loginFooter()->isHidden());

  page.loginToggle()->click();
  EXPECT_TRUE(fs::exists(entry));
  EXPECT_TRUE(page.loginToggle()->isChecked());
  page.loginToggle()->click();
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(page.loginToggle()->isChecked());

  // A file where the folder should be: the entry cannot be written.
  fs::remove_all(entry.parent_path());
  testing::writeFile(entry.parent_path(), "in the way");
  page.loginToggle()->click();
  EXPECT_FALSE(page.loginToggle()->isChecked()) << "the toggle shows the real state";
  EXPECT_FALSE(page.loginFooter()->isHidden());
  EXPECT_FALSE(page.loginFooter()->text().isEmpty());
  EXPECT_EQ(page.loginFooter()->text().toStdString(), settings.launchAtLoginError().value_or(""));
}

}  // namespace
}  // namespace brimlet
