#pragma once

#include <QString>
#include <filesystem>

namespace brimlet {

// A folder path for display: the path with "." and ".." resolved, and the
// user's home folder written "~" ("~" for the home itself, "~/Videos" below
// it; "/home/anna" stays as it is for the home "/home/ann").
QString abbreviatedPath(const std::filesystem::path& path);

// The same with an explicit home folder.
QString abbreviatedPath(const std::filesystem::path& path, const std::filesystem::path& home);

}  // namespace brimlet
