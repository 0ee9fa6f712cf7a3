#include "model/file_names.h"

#include <system_error>

namespace brimlet {

bool isBareFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::optional<std::filesystem::path> fileInsideFolder(const std::filesystem::path& folder,
                                                      std::string_view name) {
  if (!isBareFileName(name)) return std::nullopt;
  std::filesystem::path path = folder / std::filesystem::path(std::string(name));
  std::error_code ec;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return std::nullopt;
  return path;
}

}  // namespace brimlet
