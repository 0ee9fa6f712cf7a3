#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace brimlet {

// File names that come from files on disk (edit.json, cursors.json, presets)
// or from links are outside input. Only a bare name that stays inside its
// folder may be opened, copied or removed: not empty, not "." or "..", no "/",
// no NUL. Anything else reads as a missing file.
bool isBareFileName(std::string_view name);

// The path of `name` inside `folder` when `name` is a bare file name and the
// entry there, if it exists, is not a symbolic link (a link could lead out of
// the folder). No value otherwise.
std::optional<std::filesystem::path> fileInsideFolder(const std::filesystem::path& folder,
                                                      std::string_view name);

}  // namespace brimlet
