#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/json_coding.h"

namespace brimlet::AgentLinks {

// The outcome of one link, stored as agent/result.json. On success `ok` is
// true, `error` absent and `files` lists what was made; on failure `ok` is
// false, `error` holds the message and `files` is empty.
struct Result {
  std::string command;
  bool ok = false;
  std::vector<std::string> files;  // absolute paths, in the order made
  std::optional<std::string> error;
  Date finishedAt;

  bool operator==(const Result&) const = default;

  JsonValue toJson() const;
  static Result fromJson(const Decoder& decoder);

  // Pretty-printed with sorted keys and the date in whole seconds with "Z".
  std::string encode() const;
};

}  // namespace brimlet::AgentLinks
