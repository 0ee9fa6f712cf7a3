#include "platform/bookmarks.h"

#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include "platform/json_nesting.h"

namespace brimlet::platform {

std::optional<std::string> makeBookmark(const std::filesystem::path& item) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(item, error);
  if (error) return std::nullopt;
  struct stat info {};
  if (::stat(absolute.c_str(), &info) != 0) return std::nullopt;
  const nlohmann::json bookmark = {
      {"path", absolute.string()},
      {"device", static_cast<std::uint64_t>(info.st_dev)},
      {"inode", static_cast<std::uint64_t>(info.st_ino)},
  };
  try {
    return bookmark.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;  // a path that is not UTF-8
  }
}

std::optional<std::filesystem::path> resolveBookmark(std::string_view bookmark) {
  if (!jsonNestingWithin(bookmark)) return std::nullopt;
  const nlohmann::json json = nlohmann::json::parse(bookmark, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto path = json.find("path");
  if (path == json.end() || !path->is_string()) return std::nullopt;
  const std::filesystem::path item(path->get<std::string>());
  if (!item.is_absolute()) return std::nullopt;
  struct stat info {};
  if (::stat(item.c_str(), &info) != 0) return std::nullopt;
  return item;
}

}  // namespace brimlet::platform
