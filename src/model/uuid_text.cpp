#include "model/uuid_text.h"

#include <QString>

namespace brimlet {

namespace {

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

struct UuidText {
  QUuid id;
  static UuidText fromJson(const Decoder& decoder) {
    const std::string text = decoder.as<std::string>();
    if (const auto id = parseUuid(text)) return {*id};
    decoder.fail(
        "expected a UUID of 36 characters, such as E621E1F8-C36C-495A-93FC-0C247A3E6E5F, "
        "but found \"" +
        text + "\"");
  }
};

}  // namespace

std::string formatUuid(const QUuid& id) {
  return id.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

std::optional<QUuid> parseUuid(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? text[i] != '-' : !isHexDigit(text[i])) return std::nullopt;
  }
  return QUuid::fromString(QLatin1String(text.data(), static_cast<qsizetype>(text.size())));
}

std::optional<QUuid> optionalUuid(const Decoder& object, std::string_view key) {
  if (const auto text = object.optional<UuidText>(key)) return text->id;
  return std::nullopt;
}

}  // namespace brimlet
