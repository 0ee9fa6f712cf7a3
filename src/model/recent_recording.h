#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/json_coding.h"

namespace brimlet {

// `path` with "." and ".." components resolved lexically and no trailing
// slash (except for the root): the form in which two spellings of one folder
// compare equal.
std::filesystem::path standardizedPath(const std::filesystem::path& path);

// One entry of the library: a recording folder found on disk.
struct RecentRecording {
  // The recording folder exactly as it was found (not standardized).
  std::filesystem::path folder;
  // The folder's name without its ".brimlet" extension.
  std::string name;
  // meta.json's `createdAt`; without a readable meta.json the folder's birth
  // time (its modification time where the file system keeps no birth time);
  // without either, the earliest representable date.
  Date createdAt;
  // meta.json's `duration`; no value without a readable meta.json.
  std::optional<double> duration;

  const std::filesystem::path& id() const { return folder; }
  bool operator==(const RecentRecording&) const = default;

  // The recordings directly inside `folders` (hidden items left out) and then
  // the `opened` recordings, newest first; see the .cpp for the rules. Never
  // fails: what cannot be read is passed over or filled in. Blocks on the
  // disk; any thread.
  static std::vector<RecentRecording> scan(const std::vector<std::filesystem::path>& folders,
                                           const std::vector<std::filesystem::path>& opened);
};

}  // namespace brimlet
