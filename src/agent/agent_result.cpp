#include "agent/agent_result.h"

namespace brimlet::AgentLinks {

JsonValue Result::toJson() const {
  JsonValue out = JsonValue::object();
  out["command"] = command;
  out["ok"] = ok;
  out["files"] = toJsonValue(files);
  putOptional(out, "error", error);
  out["finishedAt"] = toJsonValue(finishedAt);
  return out;
}

Result Result::fromJson(const Decoder& decoder) {
  Result result;
  result.command = decoder.required<std::string>("command");
  result.ok = decoder.required<bool>("ok");
  result.files = decoder.required<std::vector<std::string>>("files");
  result.error = decoder.optional<std::string>("error");
  result.finishedAt = decoder.required<Date>("finishedAt");
  return result;
}

std::string Result::encode() const { return writeJson(toJson(), JsonStyle::pretty); }

}  // namespace brimlet::AgentLinks
