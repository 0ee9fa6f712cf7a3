#pragma once

#include <sys/stat.h>
#include <filesystem>
#include <map>
#include <string>

#include "support/temp_dir.h"

namespace brimlet::testing {

// Every entry under `root` (links not followed) with its kind, contents or
// target, and modification time, so that any creation, write or removal shows
// up as a difference.
inline std::map<std::string, std::string> snapshotTree(const std::filesystem::path& root) {
  std::map<std::string, std::string> out;
  auto describe = [](const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::string("?");
    std::string text =
        std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + " ";
    if (S_ISLNK(info.st_mode)) return text + "link " + std::filesystem::read_symlink(path).string();
    if (S_ISDIR(info.st_mode)) return text + "folder";
    return text + "file " + readFile(path);
  };
  out["."] = describe(root);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    out[std::filesystem::relative(entry.path(), root).string()] = describe(entry.path());
  }
  return out;
}

}  // namespace brimlet::testing
