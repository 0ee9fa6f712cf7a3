#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "model/recording_edit.h"
#include "settings/about_page.h"
#include "settings/export_page.h"
#include "settings/updates_page.h"
#include "settings_fixture.h"

namespace brimlet {
namespace {

using testing::SettingsFixture;

void pick(QComboBox* box, const QString& text) {
  const int index = box->findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  box->setCurrentIndex(index);
  emit box->activated(index);
}

TEST(ExportPage, PickersStoreTheChoice) {
  SettingsFixture f;
  ExportPage page(f.settings, f.looks);
  const std::vector<std::tuple<QComboBox*, QString, std::string, std::string>> cases = {
      {page.formatPicker(), "GIF", "defaultFormat", "gif"},
      {page.formatPicker(), "App Store iPad Landscape", "defaultFormat", "appStoreIPadLandscape"},
      {page.formatPicker(), "16:9", "defaultFormat", "16:9"},
      {page.afterExportPicker(), "Open the File", "afterExport", "open"},
      {page.afterExportPicker(), "Show in File Manager", "afterExport", "showInFinder"},
      {page.afterExportPicker(), "Do Nothing", "afterExport", "nothing"},
  };
  for (const auto& [box, text, key, stored] : cases) {
    pick(box, text);
    EXPECT_EQ(f.defaults.string(key), stored) << text.toStdString();
  }
  EXPECT_EQ(page.formatPicker()->count(), 10) << "nine formats and a divider";
  EXPECT_EQ(page.formatPicker()->itemText(5), "App Store Mac");
}

TEST(ExportPage, FollowsTheSettingsAndTheDefaultLook) {
  SettingsFixture f;
  f.settings.setDefaultFormat(OutputFormat::square);
  ExportPage page(f.settings, f.looks);
  EXPECT_EQ(page.formatPicker()->currentText(), "1:1");
  EXPECT_TRUE(page.formatPicker()->isEnabled());
  EXPECT_EQ(page.formatHint()->text(), "New recordings start with this format in the editor.");

  LookPreset look("Demo", RecordingEdit{});
  look.format = OutputFormat::tall;
  f.looks.setPresets({look});
  f.looks.setDefaultID(look.id);
  EXPECT_FALSE(page.formatPicker()->isEnabled());
  EXPECT_EQ(page.formatPicker()->currentText(), "1:1") << "the stored format still shows";
  EXPECT_EQ(page.formatHint()->text(),
            "New recordings use the look \u201CDemo\u201D and its format (9:16). Change it in the "
            "editor's Presets section.");

  look.name = "Talk";
  f.looks.setPresets({look});
  EXPECT_TRUE(page.formatHint()->text().contains("\u201CTalk\u201D"));

  f.settings.setAfterExport(AppSettings::AfterExport::open);
  EXPECT_EQ(page.afterExportPicker()->currentText(), "Open the File");

  f.looks.setDefaultID(std::nullopt);
  EXPECT_TRUE(page.formatPicker()->isEnabled());
}

// An updater whose state the test sets.
class FakeUpdater final : public Updater {
 public:
  bool canCheckForUpdates() const override { return *canCheck; }
  void setCanCheckChanged(std::function<void()> changed) override { *onChange = changed; }
  bool automaticallyChecksForUpdates() const override { return checks; }
  void setAutomaticallyChecksForUpdates(bool on) override { checks = on; }
  bool automaticallyDownloadsUpdates() const override { return downloads; }
  void setAutomaticallyDownloadsUpdates(bool on) override { downloads = on; }
  std::optional<QDateTime> lastUpdateCheckDate() const override { return last; }
  void start() override {}
  void checkForUpdates() override { ++*checksRun; }

  std::shared_ptr<bool> canCheck = std::make_shared<bool>(true);
  std::shared_ptr<std::function<void()>> onChange = std::make_shared<std::function<void()>>();
  std::shared_ptr<int> checksRun = std::make_shared<int>(0);
  bool checks = false;
  bool downloads = true;
  std::optional<QDateTime> last = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
};

TEST(UpdatesPage, WithoutAnUpdaterEverythingIsOffAndItNeverChecked) {
  SettingsFixture f;
  UpdatesPage page(f.updates);
  EXPECT_FALSE(page.checksToggle()->isEnabled());
  EXPECT_FALSE(page.downloadsToggle()->isEnabled());
  EXPECT_FALSE(page.checkButton()->isEnabled());
  EXPECT_EQ(page.checkButton()->text(), "Check for Updates…");
  EXPECT_EQ(page.lastCheckedLabel()->text(), "Never");
}

TEST(UpdatesPage, DownloadToggleFollowsTheCheckFlagAndTheButtonCanCheck) {
  auto updater = std::make_unique<FakeUpdater>();
  FakeUpdater& fake = *updater;
  AppUpdates updates(std::move(updater));
  UpdatesPage page(updates);
  EXPECT_TRUE(page.checksToggle()->isEnabled());
  EXPECT_FALSE(page.downloadsToggle()->isEnabled());
  EXPECT_TRUE(page.downloadsToggle()->isChecked()) << "a disabled toggle shows its value";
  EXPECT_EQ(page.lastCheckedLabel()->text(), lastCheckedText(fake.last));
  EXPECT_NE(page.lastCheckedLabel()->text(), "Never");

  page.checksToggle()->click();
  EXPECT_TRUE(fake.checks);
  EXPECT_TRUE(page.downloadsToggle()->isEnabled());
  page.downloadsToggle()->click();
  EXPECT_FALSE(fake.downloads);

  page.checkButton()->click();
  EXPECT_EQ(*fake.checksRun, 1);
  *fake.canCheck = false;
  (*fake.onChange)();
  QCoreApplication::processEvents();
  EXPECT_FALSE(page.checkButton()->isEnabled());
}

TEST(AboutPage, VersionTextMarksWhatIsMissing) {
  EXPECT_EQ(aboutVersionText(QStringLiteral("1.2"), QStringLiteral("34")), "Version 1.2 (34)");
  EXPECT_EQ(aboutVersionText(QStringLiteral("1.2"), std::nullopt), "Version 1.2 (?)");
  EXPECT_EQ(aboutVersionText(std::nullopt, std::nullopt), "Version ? (?)");
  AboutPage page;
  EXPECT_TRUE(page.versionLabel()->text().startsWith("Version "));
  EXPECT_FALSE(page.versionLabel()->text().contains('?'));
  EXPECT_TRUE(page.versionLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
}

}  // namespace
}  // namespace brimlet
