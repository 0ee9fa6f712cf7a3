#include "editor/edit_file.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "model/time_span.h"
#include "platform/regular_file.h"

namespace brimlet {

namespace {

template <class S>
void sortByStart(std::optional<std::vector<S>>& spans) {
  if (!spans) return;
  std::stable_sort(spans->begin(), spans->end(),
                   [](const S& a, const S& b) { return a.start < b.start; });
}

}  // namespace

EditFileRead readEditFile(const RecordingBundle& bundle) {
  EditFileRead read;
  try {
    read.bytes =
        platform::readRegularFile(bundle.editFile(), platform::RecordingFileLimits::editJson);
  } catch (const platform::FileReadError& error) {
    if (error.code() != std::errc::no_such_file_or_directory) {
      read.error = RecordingEditError::unreadable(error.reason()).what();
    }
  }
  return read;
}

RecordingEdit normalizedEditFromDisk(RecordingEdit edit, double duration) {
  if (edit.zooms) edit.zooms = normalizeSpans(*edit.zooms, duration);
  if (edit.webcamSpans) edit.webcamSpans = normalizeSpans(*edit.webcamSpans, duration);
  if (edit.audioSpans) {
    for (auto& [kind, spans] : *edit.audioSpans) spans = normalizeSpans(spans, duration);
  }
  sortByStart(edit.keySpans);
  sortByStart(edit.speedSpans);
  return edit;
}

RecordingEdit mergeEdits(const RecordingEdit& base, const RecordingEdit& mine,
                         const RecordingEdit& theirs) {
  const JsonValue baseJson = base.toJson();
  const JsonValue mineJson = mine.toJson();
  JsonValue merged = theirs.toJson();
  std::set<std::string> keys;
  for (const auto& [key, value] : baseJson.items()) keys.insert(key);
  for (const auto& [key, value] : mineJson.items()) keys.insert(key);
  for (const std::string& key : keys) {
    const bool inBase = baseJson.contains(key);
    const bool inMine = mineJson.contains(key);
    if (inBase == inMine && (!inBase || baseJson.at(key) == mineJson.at(key))) continue;
    if (inMine) {
      merged[key] = mineJson.at(key);
    } else {
      merged.erase(key);
    }
  }
  return RecordingEdit::decodeJSON(merged.dump());
}

}  // namespace brimlet
