#pragma once

// Bookmarks: the stored form of a file or folder the user chose, kept in user
// defaults so that it can be found again in a later run. Here a bookmark is
// the item's absolute path with its device and inode at the time it was made;
// it resolves while something exists at that path. A path that is not UTF-8
// is kept by its bytes. There is no sandbox, so
// starting access to a resolved item is not needed.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brimlet::platform {

// The bookmark bytes of `item`, or no value when nothing exists there (or its
// path cannot be stored). A relative path is taken from the current folder.
std::optional<std::string> makeBookmark(const std::filesystem::path& item);

// The path a bookmark names, when the bytes are a bookmark and something
// still exists at that path; no value otherwise.
std::optional<std::filesystem::path> resolveBookmark(std::string_view bookmark);

}  // namespace brimlet::platform
