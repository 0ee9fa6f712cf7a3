#pragma once

#include <QUuid>
#include <optional>
#include <string>
#include <string_view>

#include "model/json_coding.h"

namespace brimlet {

// The standard 36-character form, 8-4-4-4-12 hexadecimal digits in upper case.
std::string formatUuid(const QUuid& id);

// Reads the 36-character form in either case. Braces, missing hyphens or any
// other length give no value.
std::optional<QUuid> parseUuid(std::string_view text);

// The member `key` of an object as UUID text; missing or null gives no value,
// anything but text in the 36-character form fails.
std::optional<QUuid> optionalUuid(const Decoder& object, std::string_view key);

}  // namespace brimlet
