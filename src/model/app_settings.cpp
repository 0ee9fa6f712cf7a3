#include "model/app_settings.h"

#include <QLocale>
#include <cmath>
#include <limits>

#include "model/recent_recording.h"
#include "model/recording_names.h"
#include "platform/app_presence.h"
#include "platform/autostart.h"
#include "platform/bookmarks.h"
#include "platform/defaults.h"
#include "platform/paths.h"

namespace brimlet {

namespace {

namespace fs = std::filesystem;
using platform::DefaultsArray;
using platform::DefaultsData;

constexpr std::string_view kShowsInDock = "showsInDock";
constexpr std::string_view kShowsInMenuBar = "showsInMenuBar";
constexpr std::string_view kAsksFolderEachSession = "asksFolderEachSession";
constexpr std::string_view kNameTemplate = "nameTemplate";
constexpr std::string_view kCountdown = "countdown";
constexpr std::string_view kShowsLivePreview = "showsLivePreview";
constexpr std::string_view kShowsRecordingPanel = "showsRecordingPanel";
constexpr std::string_view kHidesMainWindowWhileRecording = "hidesMainWindowWhileRecording";
constexpr std::string_view kDefaultFormat = "defaultFormat";
constexpr std::string_view kAfterExport = "afterExport";
constexpr std::string_view kRecordingsFolderBookmark = "recordingsFolderBookmark";
constexpr std::string_view kOpenedRecordingBookmarks = "openedRecordingBookmarks";
constexpr std::string_view kUsedFolderBookmarks = "usedFolderBookmarks";

constexpr std::size_t kMaximumOpenedRecordings = 10;

// Stores `value` in `field`; true when that changed it.
template <class T>
bool assign(T& field, T value) {
  if (field == value) return false;
  field = std::move(value);
  return true;
}

bool sameFolder(const fs::path& a, const fs::path& b) {
  return standardizedPath(a) == standardizedPath(b);
}

}  // namespace

AppSettings::AppSettings(platform::UserDefaults& defaults, Environment environment, QObject* parent)
    : QObject(parent), defaults_(defaults), environment_(std::move(environment)) {
  launchesAtLogin_ = environment_.loginItem.isEnabled();

  asksFolderEachSession_ = defaults_.boolean(kAsksFolderEachSession);
  nameTemplate_ = defaults_.string(kNameTemplate).value_or(std::string(builtInNameTemplate));
  const std::optional<std::int64_t> countdown = defaults_.typedObject<std::int64_t>(kCountdown);
  if (countdown && *countdown >= std::numeric_limits<int>::min() &&
      *countdown <= std::numeric_limits<int>::max()) {
    countdown_ = static_cast<int>(*countdown);
  }
  showsRecordingPanel_ = defaults_.typedObject<bool>(kShowsRecordingPanel).value_or(true);
  showsLivePreview_ = defaults_.typedObject<bool>(kShowsLivePreview).value_or(true);
  hidesMainWindowWhileRecording_ =
      defaults_.typedObject<bool>(kHidesMainWindowWhileRecording).value_or(true);
  if (const std::optional<std::string> raw = defaults_.string(kDefaultFormat)) {
    defaultFormat_ = outputFormatFromRaw(*raw).value_or(OutputFormat::wide);
  }
  afterExport_ = storedAfterExport(defaults_);
  showsInDock_ = effectiveShowsInDock(defaults_);
  showsInMenuBar_ = defaults_.typedObject<bool>(kShowsInMenuBar).value_or(true);

  recordingsFolder_ = defaultRecordingsFolder();
  if (const std::optional<std::string> bookmark = defaults_.data(kRecordingsFolderBookmark)) {
    if (std::optional<fs::path> folder = resolveBookmark(*bookmark)) {
      recordingsFolder_ = std::move(*folder);
    }
  }
  openedRecordings_ = resolveBookmarkList(kOpenedRecordingBookmarks);
  usedFolders_ = resolveBookmarkList(kUsedFolderBookmarks);
}

void AppSettings::setShowsInDock(bool value) {
  if (assign(showsInDock_, value)) emit showsInDockChanged();
  if (!showsInDock_ && !showsInMenuBar_) setShowsInMenuBar(true);
  defaults_.set(kShowsInDock, value);
  applyActivationPolicy(value, environment_.presence);
}

void AppSettings::setShowsInMenuBar(bool value) {
  if (assign(showsInMenuBar_, value)) emit showsInMenuBarChanged();
  if (!showsInDock_ && !showsInMenuBar_) setShowsInDock(true);
  defaults_.set(kShowsInMenuBar, value);
}

void AppSettings::setRecordingsFolder(fs::path value) {
  if (assign(recordingsFolder_, std::move(value))) emit recordingsFolderChanged();
}

void AppSettings::setSessionFolder(std::optional<fs::path> value) {
  if (assign(sessionFolder_, std::move(value))) emit sessionFolderChanged();
}

void AppSettings::setOpenedRecordings(std::vector<fs::path> value) {
  if (assign(openedRecordings_, std::move(value))) emit openedRecordingsChanged();
}

void AppSettings::setUsedFolders(std::vector<fs::path> value) {
  if (assign(usedFolders_, std::move(value))) emit usedFoldersChanged();
}

void AppSettings::setAsksFolderEachSession(bool value) {
  if (assign(asksFolderEachSession_, value)) emit asksFolderEachSessionChanged();
  defaults_.set(kAsksFolderEachSession, value);
  if (!value) setSessionFolder(std::nullopt);
}

void AppSettings::setNameTemplate(std::string value) {
  if (assign(nameTemplate_, value)) emit nameTemplateChanged();
  defaults_.set(kNameTemplate, std::move(value));
}

void AppSettings::setCountdown(int value) {
  if (assign(countdown_, value)) emit countdownChanged();
  defaults_.set(kCountdown, value);
}

void AppSettings::setShowsLivePreview(bool value) {
  if (assign(showsLivePreview_, value)) emit showsLivePreviewChanged();
  defaults_.set(kShowsLivePreview, value);
}

void AppSettings::setShowsRecordingPanel(bool value) {
  if (assign(showsRecordingPanel_, value)) emit showsRecordingPanelChanged();
  defaults_.set(kShowsRecordingPanel, value);
}

void AppSettings::setHidesMainWindowWhileRecording(bool value) {
  if (assign(hidesMainWindowWhileRecording_, value)) emit hidesMainWindowWhileRecordingChanged();
  defaults_.set(kHidesMainWindowWhileRecording, value);
}

void AppSettings::setDefaultFormat(OutputFormat value) {
  if (assign(defaultFormat_, value)) emit defaultFormatChanged();
  defaults_.set(kDefaultFormat, std::string(rawValue(value)));
}

void AppSettings::setAfterExport(AfterExport value) {
  if (assign(afterExport_, value)) emit afterExportChanged();
  defaults_.set(kAfterExport, std::string(enumName(value)));
}

void AppSettings::setLaunchAtLoginError(std::optional<std::string> value) {
  if (assign(launchAtLoginError_, std::move(value))) emit launchAtLoginErrorChanged();
}

void AppSettings::setLaunchesAtLogin(bool value) {
  if (assign(launchesAtLogin_, value)) emit launchesAtLoginChanged();
}

fs::path AppSettings::defaultRecordingsFolder() const {
  return environment_.defaultRecordingsFolder ? environment_.defaultRecordingsFolder()
                                              : platform::defaultRecordingsFolder();
}

std::optional<fs::path> AppSettings::destinationFolder() const {
  if (asksFolderEachSession_) return sessionFolder_;
  return recordingsFolder_;
}

std::vector<fs::path> AppSettings::libraryFolders() const {
  std::vector<fs::path> candidates = {defaultRecordingsFolder(), recordingsFolder_};
  candidates.insert(candidates.end(), usedFolders_.begin(), usedFolders_.end());
  if (sessionFolder_) candidates.push_back(*sessionFolder_);
  std::vector<fs::path> out;
  std::vector<fs::path> seen;
  for (fs::path& candidate : candidates) {
    fs::path standard = standardizedPath(candidate);
    if (std::find(seen.begin(), seen.end(), standard) != seen.end()) continue;
    seen.push_back(std::move(standard));
    out.push_back(std::move(candidate));
  }
  return out;
}

bool AppSettings::usesDefaultRecordingsFolder() const {
  return !defaults_.data(kRecordingsFolderBookmark).has_value();
}

std::string AppSettings::makeRecordingName(Date date) const {
  const std::string fallback = fillNameTemplate(builtInNameTemplate, date);
  return sanitizeRecordingName(fillNameTemplate(nameTemplate_, date), fallback);
}

void AppSettings::chooseRecordingsFolder() {
  if (std::optional<fs::path> folder = pickFolder(
          QStringLiteral("Choose where Brimlet saves new recordings."), recordingsFolder_)) {
    storeRecordingsFolder(*folder);
  }
}

void AppSettings::resetRecordingsFolder() {
  defaults_.remove(kRecordingsFolderBookmark);
  setRecordingsFolder(defaultRecordingsFolder());
}

std::optional<fs::path> AppSettings::chooseSessionFolder() {
  std::optional<fs::path> folder = pickFolder(
      QStringLiteral("Choose where to save recordings until Brimlet quits."), recordingsFolder_);
  if (folder) setSessionFolder(folder);
  return folder;
}

void AppSettings::rememberUsedFolder(const fs::path& folder) {
  const fs::path standard = standardizedPath(folder);
  if (standard == standardizedPath(defaultRecordingsFolder())) return;
  for (const fs::path& used : usedFolders_) {
    if (standardizedPath(used) == standard) return;
  }
  std::vector<fs::path> folders = usedFolders_;
  folders.push_back(folder);
  setUsedFolders(std::move(folders));
  writeBookmarkList(kUsedFolderBookmarks, usedFolders_);
}

void AppSettings::rememberOpenedRecording(const fs::path& recording) {
  if (sameFolder(standardizedPath(recording).parent_path(), recordingsFolder_)) return;
  std::vector<fs::path> recordings = {recording};
  for (const fs::path& opened : openedRecordings_) {
    if (!sameFolder(opened, recording)) recordings.push_back(opened);
  }
  if (recordings.size() > kMaximumOpenedRecordings) recordings.resize(kMaximumOpenedRecordings);
  setOpenedRecordings(std::move(recordings));
  writeBookmarkList(kOpenedRecordingBookmarks, openedRecordings_);
}

void AppSettings::forgetOpenedRecording(const fs::path& recording) {
  std::erase_if(openedRecordings_,
                [&](const fs::path& opened) { return sameFolder(opened, recording); });
  emit openedRecordingsChanged();
  writeBookmarkList(kOpenedRecordingBookmarks, openedRecordings_);
}

void AppSettings::updateLaunchAtLogin(bool launch) {
  try {
    if (launch) {
      environment_.loginItem.enable();
    } else {
      environment_.loginItem.disable();
    }
    setLaunchAtLoginError(std::nullopt);
  } catch (const platform::LoginItemError& error) {
    setLaunchAtLoginError(std::string(error.what()));
  }
  setLaunchesAtLogin(environment_.loginItem.isEnabled());
}

bool AppSettings::effectiveShowsInDock(const platform::UserDefaults& defaults) {
  const bool dock = defaults.typedObject<bool>(kShowsInDock).value_or(true);
  const bool menuBar = defaults.typedObject<bool>(kShowsInMenuBar).value_or(true);
  return dock || !menuBar;
}

void AppSettings::applyActivationPolicy(bool showsInDock, platform::AppPresence& presence) {
  using platform::ActivationPolicy;
  const ActivationPolicy wanted = presence.anyWindowFullScreen() || showsInDock
                                      ? ActivationPolicy::regular
                                      : ActivationPolicy::accessory;
  if (presence.activationPolicy() == wanted) return;
  presence.setActivationPolicy(wanted);
  if (wanted == ActivationPolicy::accessory) presence.activate();
}

AppSettings::AfterExport AppSettings::storedAfterExport(const platform::UserDefaults& defaults) {
  const std::optional<std::string> name = defaults.string(kAfterExport);
  if (!name) return AfterExport::nothing;
  return enumFromName<AfterExport>(*name).value_or(AfterExport::nothing);
}

std::optional<fs::path> AppSettings::pickFolder(const QString& message,
                                                const fs::path& start) const {
  if (!environment_.pickFolder) return std::nullopt;
  return environment_.pickFolder(message, start);
}

std::optional<fs::path> AppSettings::resolveBookmark(std::string_view bookmark) const {
  // Nothing to start: without a sandbox every resolved path is reachable.
  return platform::resolveBookmark(bookmark);
}

void AppSettings::storeRecordingsFolder(const fs::path& folder) {
  const std::optional<std::string> bookmark = platform::makeBookmark(folder);
  if (!bookmark) return;
  defaults_.set(kRecordingsFolderBookmark, DefaultsData{*bookmark});
  setRecordingsFolder(folder);
}

std::vector<fs::path> AppSettings::resolveBookmarkList(std::string_view key) const {
  const std::optional<DefaultsArray> stored = defaults_.array(key);
  if (!stored) return {};
  for (const platform::DefaultsValue& element : *stored) {
    if (element.getIf<DefaultsData>() == nullptr) return {};
  }
  std::vector<fs::path> out;
  for (const platform::DefaultsValue& element : *stored) {
    if (std::optional<fs::path> item = resolveBookmark(element.getIf<DefaultsData>()->bytes)) {
      out.push_back(std::move(*item));
    }
  }
  return out;
}

void AppSettings::writeBookmarkList(std::string_view key, const std::vector<fs::path>& items) {
  DefaultsArray bookmarks;
  for (const fs::path& item : items) {
    if (std::optional<std::string> bookmark = platform::makeBookmark(item)) {
      bookmarks.emplace_back(DefaultsData{std::move(*bookmark)});
    }
  }
  defaults_.set(key, std::move(bookmarks));
}

QString formatStepDuration(double seconds) {
  if (std::abs(seconds - 1.0 / 60.0) < 0.0001) return QStringLiteral("1 frame");
  if (!(seconds >= 1) || !std::isfinite(seconds)) {
    // The locale's plain decimal style: at most three fraction digits.
    const double rounded = std::round(seconds * 1000) / 1000;
    return QLocale().toString(rounded, 'f', QLocale::FloatingPointShortest) + QStringLiteral(" s");
  }
  return QString::number(std::trunc(seconds), 'f', 0) + QStringLiteral(" s");
}

}  // namespace brimlet
