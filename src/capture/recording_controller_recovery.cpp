// Takes that a crash (or a full disk) left unfinished: completed at launch,
// before the recent recordings are first listed, and whenever one is opened.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <system_error>

#include "capture/recording_controller.h"
#include "capture/take_recovery.h"
#include "model/app_settings.h"
#include "model/look_preset_store.h"
#include "model/take_journal.h"

namespace brimlet {

namespace fs = std::filesystem;

namespace {

using Outcome = TakeRecoveryOutcome;

std::string takeName(const fs::path& folder) { return folder.stem().string(); }

std::string duration(double seconds) {
  const long whole = std::max(0L, std::lround(std::floor(seconds)));
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

std::optional<std::string> sayRecovered(const fs::path& folder, const Outcome& outcome) {
  switch (outcome.kind) {
    case Outcome::Kind::recovered:
      return "Recovered \u201c" + takeName(folder) +
             "\u201d: Brimlet ended before the take was finished; everything up to " +
             duration(outcome.duration) + " was saved.";
    case Outcome::Kind::failed:
      return "\u201c" + takeName(folder) + "\u201d could not be recovered: " + outcome.reason +
             ". Its files are kept in its folder.";
    case Outcome::Kind::notNeeded:
    case Outcome::Kind::beingRecorded:
      break;
  }
  return std::nullopt;
}

// The recording folders of the library and the opened recordings, each once.
std::vector<fs::path> takeFolders(const std::vector<fs::path>& folders,
                                  const std::vector<fs::path>& opened) {
  std::vector<fs::path> found;
  std::set<fs::path> seen;
  auto add = [&](const fs::path& folder) {
    if (seen.insert(folder.lexically_normal()).second) found.push_back(folder);
  };
  for (const fs::path& folder : folders) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      if (it->path().extension() == RecordingBundle::folderExtension && it->is_directory(error)) {
        add(it->path());
      }
    }
  }
  for (const fs::path& folder : opened) add(folder);
  return found;
}

}  // namespace

FirstEditRecipe RecordingController::firstEditRecipe() const {
  const LookPresetStore& looks = looks_ ? *looks_ : LookPresetStore::shared();
  return {settings_.defaultFormat(), looks.defaultPreset(), &looks};
}

Task<void> RecordingController::recoverUnfinishedTakes() {
  recoveringAtLaunch_ = true;
  auto pass =
      inBackground(this, [folders = settings_.libraryFolders(),
                          opened = settings_.openedRecordings(), recipe = firstEditRecipe()] {
        std::vector<std::pair<fs::path, Outcome>> outcomes;
        for (const fs::path& folder : takeFolders(folders, opened)) {
          if (isUnfinishedTake(folder)) {
            outcomes.emplace_back(folder, completeUnfinishedTake(folder, recipe));
          }
        }
        return outcomes;
      });
  std::vector<std::pair<fs::path, Outcome>> outcomes;
  try {
    outcomes = co_await pass;
  } catch (...) {
    // Nothing recovered is nothing to say; the list is scanned all the same.
  }
  recoveringAtLaunch_ = false;
  std::string said;
  for (const auto& [folder, outcome] : outcomes) {
    if (const std::optional<std::string> line = sayRecovered(folder, outcome)) {
      said += (said.empty() ? "" : "\n") + *line;
    }
  }
  if (!said.empty()) setErrorMessage(said);
  Task<void> scanned = rescanRecents();
  co_await scanned;
}

Task<std::optional<std::string>> RecordingController::recoverTake(fs::path folder) {
  // The take being recorded now is no unfinished one (its journal's lock
  // says so too).
  if (bundle_ && bundle_->folder == folder) co_return std::nullopt;
  auto recovery = inBackground(this, [folder, recipe = firstEditRecipe()] {
    return completeUnfinishedTake(folder, recipe);
  });
  const Outcome outcome = co_await recovery;
  if (outcome.kind == Outcome::Kind::failed) co_return sayRecovered(folder, outcome);
  if (outcome.kind == Outcome::Kind::recovered) {
    setErrorMessage(sayRecovered(folder, outcome));
    Task<void> scanned = rescanRecents();
    co_await scanned;
  }
  co_return std::nullopt;
}

}  // namespace brimlet
