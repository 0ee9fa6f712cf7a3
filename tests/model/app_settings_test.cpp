#include "model/app_settings.h"

#include <gtest/gtest.h>
#include <QLocale>
#include <functional>

#include "model/recording_names.h"
#include "platform/bookmarks.h"
#include "settings_fakes.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;
using platform::ActivationPolicy;
using platform::DefaultsArray;
using platform::DefaultsData;
using platform::DefaultsValue;
using testing::CallLog;
using testing::FakeLoginItem;
using testing::FakePresence;
using testing::SpyDefaults;
using testing::TempDir;

DefaultsData bookmarkOf(const fs::path& path) {
  return DefaultsData{*platform::makeBookmark(path)};
}

class AppSettingsTest : public ::testing::Test {
 protected:
  AppSettingsTest() { fs::create_directories(defaultFolder); }

  // A new instance over the same store, as at a new start; earlier ones stay.
  AppSettings& make() {
    auto& settings = instances.emplace_back(std::make_unique<AppSettings>(
        store, AppSettings::Environment{presence, loginItem,
                                        [this](const QString& message, const fs::path& start) {
                                          pickerCalls.push_back({message, start});
                                          return picked;
                                        },
                                        [this] { return defaultFolder; }}));
    connectCounters(*settings);
    return *settings;
  }

  // Counts every change signal by name.
  void connectCounters(AppSettings& s) {
    const std::vector<std::pair<std::string, void (AppSettings::*)()>> changeSignals = {
        {"showsInDock", &AppSettings::showsInDockChanged},
        {"showsInMenuBar", &AppSettings::showsInMenuBarChanged},
        {"recordingsFolder", &AppSettings::recordingsFolderChanged},
        {"sessionFolder", &AppSettings::sessionFolderChanged},
        {"openedRecordings", &AppSettings::openedRecordingsChanged},
        {"usedFolders", &AppSettings::usedFoldersChanged},
        {"asksFolderEachSession", &AppSettings::asksFolderEachSessionChanged},
        {"nameTemplate", &AppSettings::nameTemplateChanged},
        {"countdown", &AppSettings::countdownChanged},
        {"showsLivePreview", &AppSettings::showsLivePreviewChanged},
        {"showsRecordingPanel", &AppSettings::showsRecordingPanelChanged},
        {"hidesMainWindowWhileRecording", &AppSettings::hidesMainWindowWhileRecordingChanged},
        {"defaultFormat", &AppSettings::defaultFormatChanged},
        {"afterExport", &AppSettings::afterExportChanged},
        {"launchAtLoginError", &AppSettings::launchAtLoginErrorChanged},
        {"launchesAtLogin", &AppSettings::launchesAtLoginChanged},
    };
    for (const auto& [name, signal] : changeSignals) {
      QObject::connect(&s, signal, [this, name = name] { notified.push_back(name); });
    }
  }

  fs::path folder(const std::string& name) {
    const fs::path path = dir / name;
    fs::create_directories(path);
    return path;
  }

  TempDir dir;
  fs::path defaultFolder = dir / "Videos" / "Brimlet";
  CallLog log;
  SpyDefaults store{&log};
  FakePresence presence{&log};
  FakeLoginItem loginItem;
  std::optional<fs::path> picked;
  std::vector<std::pair<QString, fs::path>> pickerCalls;
  std::vector<std::unique_ptr<AppSettings>> instances;
  std::vector<std::string> notified;
};

TEST_F(AppSettingsTest, AnEmptyStoreGivesTheDefaultsAndWritesNothing) {
  const AppSettings& s = make();
  EXPECT_TRUE(s.showsInDock());
  EXPECT_TRUE(s.showsInMenuBar());
  EXPECT_FALSE(s.asksFolderEachSession());
  EXPECT_EQ(s.nameTemplate(), "Brimlet {date} {time}");
  EXPECT_EQ(s.countdown(), 0);
  EXPECT_TRUE(s.showsLivePreview());
  EXPECT_TRUE(s.showsRecordingPanel());
  EXPECT_TRUE(s.hidesMainWindowWhileRecording());
  EXPECT_EQ(s.defaultFormat(), OutputFormat::wide);
  EXPECT_EQ(s.afterExport(), AppSettings::AfterExport::nothing);
  EXPECT_EQ(s.recordingsFolder(), defaultFolder);
  EXPECT_EQ(s.sessionFolder(), std::nullopt);
  EXPECT_TRUE(s.openedRecordings().empty());
  EXPECT_TRUE(s.usedFolders().empty());
  EXPECT_TRUE(s.usesDefaultRecordingsFolder());
  EXPECT_EQ(s.launchAtLoginError(), std::nullopt);
  EXPECT_FALSE(s.launchesAtLogin());
  EXPECT_EQ(s.destinationFolder(), defaultFolder);
  EXPECT_TRUE(store.writes.empty());
}

TEST_F(AppSettingsTest, StoredValuesAreReadByTheirKeysOwnReading) {
  struct Case {
    std::string key;
    DefaultsValue stored;
    std::function<void(const AppSettings&)> check;
  };
  const fs::path opened = folder("opened.brimlet");
  const std::vector<Case> cases = {
      {"countdown", 3, [](auto& s) { EXPECT_EQ(s.countdown(), 3); }},
      {"countdown", "3", [](auto& s) { EXPECT_EQ(s.countdown(), 0); }},
      {"countdown", 3.0, [](auto& s) { EXPECT_EQ(s.countdown(), 0); }},
      {"defaultFormat", "gif", [](auto& s) { EXPECT_EQ(s.defaultFormat(), OutputFormat::gif); }},
      {"defaultFormat", "4:3", [](auto& s) { EXPECT_EQ(s.defaultFormat(), OutputFormat::wide); }},
      {"afterExport", "open",
       [](auto& s) { EXPECT_EQ(s.afterExport(), AppSettings::AfterExport::open); }},
      {"afterExport", "Open",
       [](auto& s) { EXPECT_EQ(s.afterExport(), AppSettings::AfterExport::nothing); }},
      {"showsLivePreview", false, [](auto& s) { EXPECT_FALSE(s.showsLivePreview()); }},
      {"showsLivePreview", 0, [](auto& s) { EXPECT_TRUE(s.showsLivePreview()); }},
      {"showsRecordingPanel", "NO", [](auto& s) { EXPECT_TRUE(s.showsRecordingPanel()); }},
      {"hidesMainWindowWhileRecording", false,
       [](auto& s) { EXPECT_FALSE(s.hidesMainWindowWhileRecording()); }},
      {"showsInMenuBar", 0, [](auto& s) { EXPECT_TRUE(s.showsInMenuBar()); }},
      {"asksFolderEachSession", "YES", [](auto& s) { EXPECT_TRUE(s.asksFolderEachSession()); }},
      {"asksFolderEachSession", 1, [](auto& s) { EXPECT_TRUE(s.asksFolderEachSession()); }},
      {"nameTemplate", "Take {time}", [](auto& s) { EXPECT_EQ(s.nameTemplate(), "Take {time}"); }},
      {"nameTemplate", 5, [](auto& s) { EXPECT_EQ(s.nameTemplate(), "5"); }},
      {"nameTemplate", DefaultsArray{},
       [](auto& s) { EXPECT_EQ(s.nameTemplate(), "Brimlet {date} {time}"); }},
      {"openedRecordingBookmarks", DefaultsArray{bookmarkOf(opened)},
       [&](auto& s) { EXPECT_EQ(s.openedRecordings(), std::vector<fs::path>{opened}); }},
      {"openedRecordingBookmarks", DefaultsArray{bookmarkOf(opened), "not data"},
       [](auto& s) { EXPECT_TRUE(s.openedRecordings().empty()); }},
      {"usedFolderBookmarks", DefaultsArray{"not data"},
       [](auto& s) { EXPECT_TRUE(s.usedFolders().empty()); }},
      {"recordingsFolderBookmark", "not data",
       [&](auto& s) { EXPECT_EQ(s.recordingsFolder(), defaultFolder); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::describe(c.key, c.stored));
    store.preset(c.key, c.stored);
    c.check(make());
    store.remove(c.key);
  }
}

TEST_F(AppSettingsTest, AStoreWithTaskbarAndTrayBothOffShowsTheTaskbarEntry) {
  store.preset("showsInDock", false);
  store.preset("showsInMenuBar", false);
  EXPECT_TRUE(AppSettings::effectiveShowsInDock(store));
  const AppSettings& s = make();
  EXPECT_TRUE(s.showsInDock());
  EXPECT_FALSE(s.showsInMenuBar());
  EXPECT_TRUE(store.writes.empty());
  store.preset("showsInDock", "false");
  store.preset("showsInMenuBar", true);
  EXPECT_TRUE(AppSettings::effectiveShowsInDock(store));
}

TEST_F(AppSettingsTest, TurningTheTaskbarEntryOffWithTheTrayOffTurnsTheTrayOnFirst) {
  store.preset("showsInMenuBar", false);
  AppSettings& s = make();
  s.setShowsInDock(false);
  EXPECT_EQ(log, (CallLog{"set showsInMenuBar=true", "set showsInDock=false", "policy accessory",
                          "activate"}));
  EXPECT_EQ(notified, (std::vector<std::string>{"showsInDock", "showsInMenuBar"}));
  EXPECT_FALSE(s.showsInDock());
  EXPECT_TRUE(s.showsInMenuBar());
}

TEST_F(AppSettingsTest, TurningTheTrayOffWithTheTaskbarEntryOffTurnsTheEntryOnFirst) {
  store.preset("showsInDock", false);
  presence.policy = ActivationPolicy::accessory;
  AppSettings& s = make();
  s.setShowsInMenuBar(false);
  EXPECT_EQ(log, (CallLog{"set showsInDock=true", "policy regular", "set showsInMenuBar=false"}));
  EXPECT_EQ(notified, (std::vector<std::string>{"showsInMenuBar", "showsInDock"}));
  EXPECT_TRUE(s.showsInDock());
  EXPECT_FALSE(s.showsInMenuBar());
}

TEST_F(AppSettingsTest, FullScreenWindowsKeepTheRegularPolicy) {
  presence.fullScreen = true;
  AppSettings& s = make();
  s.setShowsInDock(false);
  EXPECT_EQ(log, (CallLog{"set showsInDock=false"}));
  presence.policy = ActivationPolicy::accessory;
  AppSettings::applyActivationPolicy(false, presence);
  EXPECT_EQ(presence.policy, ActivationPolicy::regular);
  EXPECT_EQ(log.back(), "policy regular");
  presence.fullScreen = false;
  AppSettings::applyActivationPolicy(true, presence);
  EXPECT_EQ(log.back(), "policy regular") << "no second change to the same policy";
}

TEST_F(AppSettingsTest, AssigningTheCurrentValueNotifiesNobodyButWritesTheKey) {
  AppSettings& s = make();
  const std::vector<std::pair<std::string, std::function<void()>>> assignments = {
      {"showsInDock", [&] { s.setShowsInDock(true); }},
      {"showsInMenuBar", [&] { s.setShowsInMenuBar(true); }},
      {"asksFolderEachSession", [&] { s.setAsksFolderEachSession(false); }},
      {"nameTemplate", [&] { s.setNameTemplate("Brimlet {date} {time}"); }},
      {"countdown", [&] { s.setCountdown(0); }},
      {"showsLivePreview", [&] { s.setShowsLivePreview(true); }},
      {"showsRecordingPanel", [&] { s.setShowsRecordingPanel(true); }},
      {"hidesMainWindowWhileRecording", [&] { s.setHidesMainWindowWhileRecording(true); }},
      {"defaultFormat", [&] { s.setDefaultFormat(OutputFormat::wide); }},
      {"afterExport", [&] { s.setAfterExport(AppSettings::AfterExport::nothing); }},
  };
  for (const auto& [key, assign] : assignments) {
    store.writes.clear();
    assign();
    EXPECT_EQ(store.writes, std::vector<std::string>{key});
  }
  EXPECT_TRUE(notified.empty());
  s.setCountdown(5);
  s.setDefaultFormat(OutputFormat::square);
  s.setAfterExport(AppSettings::AfterExport::showInFinder);
  EXPECT_EQ(notified, (std::vector<std::string>{"countdown", "defaultFormat", "afterExport"}));
  EXPECT_EQ(store.object("countdown"), DefaultsValue(5));
  EXPECT_EQ(store.object("defaultFormat"), DefaultsValue("1:1"));
  EXPECT_EQ(store.object("afterExport"), DefaultsValue("showInFinder"));
  EXPECT_EQ(AppSettings::storedAfterExport(store), AppSettings::AfterExport::showInFinder);
}

TEST_F(AppSettingsTest, TheSessionFolderLastsWhileItIsAskedFor) {
  AppSettings& s = make();
  s.setAsksFolderEachSession(true);
  EXPECT_EQ(s.destinationFolder(), std::nullopt);
  EXPECT_EQ(s.chooseSessionFolder(), std::nullopt);
  picked = folder("session");
  EXPECT_EQ(s.chooseSessionFolder(), picked);
  EXPECT_EQ(pickerCalls.back().first, "Choose where to save recordings until Brimlet quits.");
  EXPECT_EQ(pickerCalls.back().second, defaultFolder);
  EXPECT_EQ(s.destinationFolder(), picked);
  EXPECT_EQ(s.libraryFolders().back(), picked);
  s.setAsksFolderEachSession(false);
  EXPECT_EQ(s.sessionFolder(), std::nullopt);
  EXPECT_EQ(s.destinationFolder(), defaultFolder);
  EXPECT_FALSE(store.contains("recordingsFolderBookmark"));
}

TEST_F(AppSettingsTest, TheChosenRecordingsFolderIsKeptAsABookmark) {
  AppSettings& s = make();
  s.chooseRecordingsFolder();
  EXPECT_EQ(pickerCalls.back().first, "Choose where Brimlet saves new recordings.");
  EXPECT_TRUE(s.usesDefaultRecordingsFolder());
  picked = folder("chosen");
  s.chooseRecordingsFolder();
  EXPECT_EQ(s.recordingsFolder(), picked);
  EXPECT_FALSE(s.usesDefaultRecordingsFolder());
  EXPECT_EQ(make().recordingsFolder(), picked);

  fs::remove(*picked);
  AppSettings& restarted = make();
  EXPECT_EQ(restarted.recordingsFolder(), defaultFolder);
  EXPECT_FALSE(restarted.usesDefaultRecordingsFolder()) << "the unresolved bookmark stays";
  restarted.resetRecordingsFolder();
  EXPECT_TRUE(restarted.usesDefaultRecordingsFolder());

  picked = dir / "never made";
  restarted.chooseRecordingsFolder();
  EXPECT_EQ(restarted.recordingsFolder(), defaultFolder);
  EXPECT_TRUE(restarted.usesDefaultRecordingsFolder());
}

TEST_F(AppSettingsTest, TenOpenedRecordingsAreKeptMostRecentFirst) {
  AppSettings& s = make();
  std::vector<fs::path> recordings;
  for (int i = 0; i < 11; ++i) {
    recordings.push_back(folder("elsewhere/take" + std::to_string(i) + ".brimlet"));
    s.rememberOpenedRecording(recordings.back());
  }
  std::vector<fs::path> expected(recordings.rbegin(), recordings.rbegin() + 10);
  EXPECT_EQ(s.openedRecordings(), expected) << "the oldest is dropped";

  s.rememberOpenedRecording(dir / "elsewhere" / "." / "take3.brimlet");
  EXPECT_EQ(s.openedRecordings().front(), dir / "elsewhere" / "." / "take3.brimlet");
  EXPECT_EQ(s.openedRecordings().size(), 10u) << "moved to the front, not added twice";

  s.rememberOpenedRecording(folder("Videos/Brimlet/own.brimlet"));
  EXPECT_EQ(s.openedRecordings().size(), 10u) << "the recordings folder's own are not kept";
  EXPECT_EQ(make().openedRecordings(), s.openedRecordings());

  notified.clear();
  s.forgetOpenedRecording(dir / "nothing.brimlet");
  EXPECT_EQ(notified, std::vector<std::string>{"openedRecordings"});
  s.forgetOpenedRecording(recordings[10]);
  EXPECT_EQ(s.openedRecordings().size(), 9u);
  fs::remove(recordings[9]);
  EXPECT_EQ(make().openedRecordings().size(), 8u) << "a deleted recording no longer resolves";
}

TEST_F(AppSettingsTest, RecordingsInTheDefaultFolderAreRememberedWhileAnotherIsChosen) {
  AppSettings& s = make();
  picked = folder("chosen");
  s.chooseRecordingsFolder();
  s.rememberOpenedRecording(folder("chosen/a.brimlet"));
  EXPECT_TRUE(s.openedRecordings().empty());
  const fs::path inDefault = folder("Videos/Brimlet/b.brimlet");
  s.rememberOpenedRecording(inDefault);
  EXPECT_EQ(s.openedRecordings(), std::vector<fs::path>{inDefault});
}

TEST_F(AppSettingsTest, UsedFoldersAndLibraryFolders) {
  AppSettings& s = make();
  EXPECT_EQ(s.libraryFolders(), std::vector<fs::path>{defaultFolder});
  s.rememberUsedFolder(dir / "Videos" / "." / "Brimlet");
  s.rememberUsedFolder(fs::path(defaultFolder.string() + "/"));
  EXPECT_TRUE(s.usedFolders().empty());
  EXPECT_FALSE(store.contains("usedFolderBookmarks"));

  picked = folder("chosen");
  s.chooseRecordingsFolder();
  const fs::path other = folder("other");
  fs::create_directory(other / "x");
  s.rememberUsedFolder(*picked);
  s.rememberUsedFolder(other / "x" / "..");
  s.rememberUsedFolder(other);
  EXPECT_EQ(s.usedFolders(), (std::vector<fs::path>{*picked, other / "x" / ".."}));
  EXPECT_EQ(s.libraryFolders(),
            (std::vector<fs::path>{defaultFolder, *picked, other / "x" / ".."}));
  EXPECT_EQ(make().usedFolders().size(), 2u);
}

TEST_F(AppSettingsTest, TheLoginItemFollowsWhatTheSystemReports) {
  loginItem.enabled = true;
  AppSettings& s = make();
  EXPECT_TRUE(s.launchesAtLogin());
  s.updateLaunchAtLogin(false);
  EXPECT_FALSE(s.launchesAtLogin());
  EXPECT_EQ(s.launchAtLoginError(), std::nullopt);

  loginItem.failure = "The login item could not be added: Permission denied.";
  s.updateLaunchAtLogin(true);
  EXPECT_FALSE(s.launchesAtLogin());
  EXPECT_EQ(s.launchAtLoginError(), loginItem.failure);
  loginItem.failure.clear();
  s.updateLaunchAtLogin(true);
  EXPECT_TRUE(s.launchesAtLogin());
  EXPECT_EQ(s.launchAtLoginError(), std::nullopt);
  s.setLaunchesAtLogin(false);
  EXPECT_TRUE(loginItem.enabled) << "assigning the property changes nothing in the system";
}

TEST_F(AppSettingsTest, RecordingNamesFallBackToTheBuiltInTemplate) {
  AppSettings& s = make();
  const Date date = std::chrono::sys_days(std::chrono::year(2025) / 3 / 14);
  const std::string fallback = fillNameTemplate("Brimlet {date} {time}", date);
  EXPECT_EQ(s.makeRecordingName(date), fallback);
  s.setNameTemplate(" ... ");
  EXPECT_EQ(s.makeRecordingName(date), fallback);
  s.setNameTemplate("Demo {date}");
  EXPECT_EQ(s.makeRecordingName(date), fillNameTemplate("Demo {date}", date));
}

TEST(FormatStepDuration, LabelsFramesFractionsAndWholeSeconds) {
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const std::vector<std::pair<double, QString>> cases = {
      {1.0 / 60, "1 frame"}, {0.0167, "1 frame"}, {0.1, "0.1 s"}, {0.5, "0.5 s"},
      {0.25, "0.25 s"},      {1, "1 s"},          {2.5, "2 s"},   {59.9, "59 s"},
  };
  for (const auto& [seconds, expected] : cases) {
    EXPECT_EQ(formatStepDuration(seconds), expected) << seconds;
  }
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(formatStepDuration(0.5), "0,5 s");
  QLocale::setDefault(saved);
}

}  // namespace
}  // namespace brimlet
