#include "platform/bookmarks.h"

#include <sys/stat.h>

#include <QByteArray>
#include <nlohmann/json.hpp>

#include "platform/json_nesting.h"

namespace brimlet::platform {

std::optional<std::string> makeBookmark(const std::filesystem::path& item) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(item, error);
  if (error) return std::nullopt;
  struct stat info {};
  if (::stat(absolute.c_str(), &info) != 0) return std::nullopt;
  nlohmann::json bookmark = {
      {"path", absolute.string()},
      {"device", static_cast<std::uint64_t>(info.st_dev)},
      {"inode", static_cast<std::uint64_t>(info.st_ino)},
  };
  try {
    return bookmark.dump();
  } catch (const nlohmann::json::exception&) {
    // A name that is not UTF-8 cannot be JSON text: its bytes are kept instead.
    bookmark.erase("path");
    const QByteArray bytes(absolute.c_str(), static_cast<qsizetype>(absolute.native().size()));
    bookmark["pathBytes"] = bytes.toBase64().toStdString();
    return bookmark.dump();
  }
}

std::optional<std::filesystem::path> resolveBookmark(std::string_view bookmark) {
  if (!jsonNestingWithin(bookmark)) return std::nullopt;
  const nlohmann::json json = nlohmann::json::parse(bookmark, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  std::filesystem::path item;
  if (const auto path = json.find("path"); path != json.end() && path->is_string()) {
    item = path->get<std::string>();
  } else if (const auto bytes = json.find("pathBytes"); bytes != json.end() && bytes->is_string()) {
    const auto decoded =
        QByteArray::fromBase64Encoding(QByteArray::fromStdString(bytes->get<std::string>()),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    item = decoded.decoded.toStdString();
  } else {
    return std::nullopt;
  }
  if (!item.is_absolute()) return std::nullopt;
  struct stat info {};
  if (::stat(item.c_str(), &info) != 0) return std::nullopt;
  return item;
}

}  // namespace brimlet::platform
