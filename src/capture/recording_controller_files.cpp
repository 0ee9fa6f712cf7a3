// The recent recordings, the next recording's name, and the file actions
// on recording folders.

#include <chrono>

#include "base/main_thread.h"
#include "capture/recording_controller.h"
#include "capture/recording_finishing.h"
#include "model/app_settings.h"

namespace brimlet {

namespace fs = std::filesystem;

namespace {

Date now() { return std::chrono::system_clock::now(); }

std::string_view trimmedSpacesAndTabs(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

Task<void> RecordingController::rescanRecents() {
  // The launch's recovery scans when it is through.
  if (recoveringAtLaunch_) co_return;
  const std::uint64_t generation = ++scanGeneration_;
  auto scan = inBackground(
      this, [folders = settings_.libraryFolders(), opened = settings_.openedRecordings()] {
        return RecentRecording::scan(folders, opened);
      });
  std::vector<RecentRecording> found = co_await scan;
  if (generation == scanGeneration_) setRecents(std::move(found));
}

Task<void> RecordingController::resetAfterRecording() {
  bundle_.reset();
  pendingMeta_.reset();
  setPausedAt(std::nullopt);
  setState(State::idle());
  setNameIsCustom(false);
  setRecordingName(settings_.makeRecordingName(now()));
  Task<void> rescanned = rescanRecents();
  co_await rescanned;
}

void RecordingController::refresh() {
  BRIMLET_ASSERT_MAIN_THREAD();
  if (services_.refreshPermissions) services_.refreshPermissions(*this);
  if (!state_.is(State::Case::idle)) return;
  if (services_.refreshDevices) services_.refreshDevices(*this);
  rescanRecents();
  if (!nameIsCustom_) setRecordingName(settings_.makeRecordingName(now()));
}

void RecordingController::followClockWithName() {
  // The name shown for the next take is the name its folder gets: until the
  // take starts, the automatic name is that of the current second.
  if (!nameIsCustom_ && (state_.is(State::Case::idle) || state_.is(State::Case::countingDown))) {
    setRecordingName(settings_.makeRecordingName(now()));
  }
  using namespace std::chrono;
  const auto intoSecond = duration_cast<milliseconds>(now().time_since_epoch()) % seconds(1);
  nameTimer_.start(milliseconds(1001) - intoSecond);
}

void RecordingController::editRecordingName(const std::string& text) {
  if (!state_.is(State::Case::idle)) return;
  const bool custom = !trimmedSpacesAndTabs(text).empty();
  setNameIsCustom(custom);
  setRecordingName(custom ? text : settings_.makeRecordingName(now()));
}

std::optional<fs::path> RecordingController::openRecording() {
  if (!services_.chooseRecordingFolder) return std::nullopt;
  const std::optional<fs::path> chosen =
      services_.chooseRecordingFolder(settings_.recordingsFolder());
  if (!chosen || chosen->empty()) return std::nullopt;
  const fs::path folder = standardizedPath(*chosen);
  if (folder.extension() != RecordingBundle::folderExtension) {
    setErrorMessage("Pick a .brimlet recording folder.");
    return std::nullopt;
  }
  setErrorMessage(std::nullopt);
  setLastBundleFolder(*chosen);
  settings_.rememberOpenedRecording(*chosen);
  rescanRecents();
  export_.setOutputFile(std::nullopt);
  export_.setErrorMessage(std::nullopt);
  return chosen;
}

bool RecordingController::isOpenedRecording(const fs::path& folder) const {
  const fs::path wanted = standardizedPath(folder);
  for (const auto& opened : settings_.openedRecordings()) {
    if (standardizedPath(opened) == wanted) return true;
  }
  return false;
}

bool RecordingController::moveToTrash(const fs::path& folder) {
  // The folder of the take being recorded or finished stays where the
  // recorders write it.
  if (!state_.is(State::Case::idle) && bundle_ &&
      standardizedPath(bundle_->folder) == standardizedPath(folder)) {
    setErrorMessage(
        "Could not move it to the Trash: it is being recorded. Stop the recording first.");
    return false;
  }
  bool moved = false;
  try {
    services_.moveToTrash(folder);
    moved = true;
    settings_.forgetOpenedRecording(folder);
    if (lastBundleFolder_ && standardizedPath(*lastBundleFolder_) == standardizedPath(folder)) {
      setLastBundleFolder(std::nullopt);
    }
  } catch (...) {
    setErrorMessage("Could not move it to the Trash: " + describe(std::current_exception()));
  }
  rescanRecents();
  return moved;
}

}  // namespace brimlet
