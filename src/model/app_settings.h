#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/json_coding.h"
#include "model/output_format.h"

namespace brimlet {

namespace platform {
class AppPresence;
class LoginItem;
class UserDefaults;
}  // namespace platform

// The preferences of the whole application. One instance, made at start-up
// from the standard user-defaults store, lives on the main thread for the
// life of the process; every member is main-thread only.
//
// Each property notifies its signal only when an assignment changes it. The
// plain preferences are written to their user-defaults key on every
// assignment, also when the value did not change. Folders and recordings the
// user chose are kept as bookmarks (platform/bookmarks.h).
class AppSettings : public QObject {
  Q_OBJECT

 public:
  enum class AfterExport { nothing, showInFinder, open };

  using FolderPicker = std::function<std::optional<std::filesystem::path>(
      const QString& message, const std::filesystem::path& startFolder)>;

  // What the settings reach beyond the store. The references must outlive
  // the instance.
  struct Environment {
    platform::AppPresence& presence;
    platform::LoginItem& loginItem;
    // A modal folder chooser with the prompt "Choose" that can create
    // folders; gives no value when cancelled. Empty: picking gives nothing.
    FolderPicker pickFolder;
    std::function<std::filesystem::path()> defaultRecordingsFolder;
  };

  // Reads every key of `defaults` (which must outlive the instance) and
  // writes nothing.
  AppSettings(platform::UserDefaults& defaults, Environment environment, QObject* parent = nullptr);

  platform::UserDefaults& defaults() const { return defaults_; }

  bool showsInDock() const { return showsInDock_; }
  void setShowsInDock(bool value);
  bool showsInMenuBar() const { return showsInMenuBar_; }
  void setShowsInMenuBar(bool value);
  const std::filesystem::path& recordingsFolder() const { return recordingsFolder_; }
  void setRecordingsFolder(std::filesystem::path value);
  const std::optional<std::filesystem::path>& sessionFolder() const { return sessionFolder_; }
  void setSessionFolder(std::optional<std::filesystem::path> value);
  const std::vector<std::filesystem::path>& openedRecordings() const { return openedRecordings_; }
  void setOpenedRecordings(std::vector<std::filesystem::path> value);
  const std::vector<std::filesystem::path>& usedFolders() const { return usedFolders_; }
  void setUsedFolders(std::vector<std::filesystem::path> value);
  bool asksFolderEachSession() const { return asksFolderEachSession_; }
  void setAsksFolderEachSession(bool value);
  const std::string& nameTemplate() const { return nameTemplate_; }
  void setNameTemplate(std::string value);
  int countdown() const { return countdown_; }
  void setCountdown(int value);
  bool showsLivePreview() const { return showsLivePreview_; }
  void setShowsLivePreview(bool value);
  bool showsRecordingPanel() const { return showsRecordingPanel_; }
  void setShowsRecordingPanel(bool value);
  bool hidesMainWindowWhileRecording() const { return hidesMainWindowWhileRecording_; }
  void setHidesMainWindowWhileRecording(bool value);
  OutputFormat defaultFormat() const { return defaultFormat_; }
  void setDefaultFormat(OutputFormat value);
  AfterExport afterExport() const { return afterExport_; }
  void setAfterExport(AfterExport value);
  const std::optional<std::string>& launchAtLoginError() const { return launchAtLoginError_; }
  void setLaunchAtLoginError(std::optional<std::string> value);
  bool launchesAtLogin() const { return launchesAtLogin_; }
  // Changes nothing in the system; see updateLaunchAtLogin.
  void setLaunchesAtLogin(bool value);

  // moviesFolder()/Brimlet unless the environment says otherwise; computed
  // anew on each call and not created.
  std::filesystem::path defaultRecordingsFolder() const;

  // The folder for the next recording: the session folder while one is asked
  // for each session (none until chosen), else the recordings folder.
  std::optional<std::filesystem::path> destinationFolder() const;
  // The default folder, the recordings folder, the used folders and the
  // session folder, each standardized path once, first occurrence kept.
  std::vector<std::filesystem::path> libraryFolders() const;
  // Reads the store anew: true when no folder bookmark is stored.
  bool usesDefaultRecordingsFolder() const;
  // The folder name of a recording started at `date`.
  std::string makeRecordingName(Date date) const;

  void chooseRecordingsFolder();
  void resetRecordingsFolder();
  std::optional<std::filesystem::path> chooseSessionFolder();
  void rememberUsedFolder(const std::filesystem::path& folder);
  void rememberOpenedRecording(const std::filesystem::path& recording);
  void forgetOpenedRecording(const std::filesystem::path& recording);
  // Registers or removes the login item, then reads back what the system
  // reports; a failure leaves its message in launchAtLoginError.
  void updateLaunchAtLogin(bool launch);

  // The Dock setting of a store after the rule that the taskbar entry and
  // the tray icon are never both off. Reads the store only.
  static bool effectiveShowsInDock(const platform::UserDefaults& defaults);
  // Regular while any window is in full screen or when `showsInDock`, else
  // accessory (activating the application after the switch).
  static void applyActivationPolicy(bool showsInDock, platform::AppPresence& presence);
  static AfterExport storedAfterExport(const platform::UserDefaults& defaults);

 signals:
  void showsInDockChanged();
  void showsInMenuBarChanged();
  void recordingsFolderChanged();
  void sessionFolderChanged();
  void openedRecordingsChanged();
  void usedFoldersChanged();
  void asksFolderEachSessionChanged();
  void nameTemplateChanged();
  void countdownChanged();
  void showsLivePreviewChanged();
  void showsRecordingPanelChanged();
  void hidesMainWindowWhileRecordingChanged();
  void defaultFormatChanged();
  void afterExportChanged();
  void launchAtLoginErrorChanged();
  void launchesAtLoginChanged();

 private:
  std::optional<std::filesystem::path> pickFolder(const QString& message,
                                                  const std::filesystem::path& start) const;
  std::optional<std::filesystem::path> resolveBookmark(std::string_view bookmark) const;
  void storeRecordingsFolder(const std::filesystem::path& folder);
  std::vector<std::filesystem::path> resolveBookmarkList(std::string_view key) const;
  void writeBookmarkList(std::string_view key, const std::vector<std::filesystem::path>& items);

  platform::UserDefaults& defaults_;
  Environment environment_;

  bool showsInDock_ = true;
  bool showsInMenuBar_ = true;
  std::filesystem::path recordingsFolder_;
  std::optional<std::filesystem::path> sessionFolder_;
  std::vector<std::filesystem::path> openedRecordings_;
  std::vector<std::filesystem::path> usedFolders_;
  bool asksFolderEachSession_ = false;
  std::string nameTemplate_;
  int countdown_ = 0;
  bool showsLivePreview_ = true;
  bool showsRecordingPanel_ = true;
  bool hidesMainWindowWhileRecording_ = true;
  OutputFormat defaultFormat_ = OutputFormat::wide;
  AfterExport afterExport_ = AfterExport::nothing;
  std::optional<std::string> launchAtLoginError_;
  bool launchesAtLogin_ = false;
};

template <>
struct EnumNames<AppSettings::AfterExport> {
  using A = AppSettings::AfterExport;
  static constexpr std::array<std::pair<A, std::string_view>, 3> items{{
      {A::nothing, "nothing"},
      {A::showInFinder, "showInFinder"},
      {A::open, "open"},
  }};
};

// The label of an editor step length on the settings page: "1 frame" for one
// frame at 60 fps, a locale-formatted number of seconds below one second,
// else the whole seconds ("2 s").
QString formatStepDuration(double seconds);

}  // namespace brimlet
