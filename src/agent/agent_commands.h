#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "agent/agent_exporter.h"
#include "agent/agent_links.h"
#include "agent/agent_result.h"

namespace brimlet::AgentLinks {

// Runs the command of `request` and writes its outcome to agent/result.json,
// after removing the one of an earlier link. The agent folder is made when
// missing; when something other than a real folder is there (a link leading
// elsewhere, a file) the request is dropped and nothing is written. An export
// is written under a temporary name and renamed into place only when it is
// whole, so a failed run leaves the previous export.
//
// Blocks for the exporter's work; call it on a worker thread, and never for
// two requests of the same recording at once. Throws nothing: every failure
// goes into the result file, and a result file that cannot be written is left
// out. Returns the outcome, or no value when the request was dropped.
std::optional<Result> runRequest(const Request& request, AgentExporter& exporter);

// Writes a result file that says the request failed with `message`, as
// runRequest does for a command that fails. Same threads and rules.
void reportFailure(const Request& request, const std::string& message);

// Says on standard error and in the system log, in one line, that the link
// `text` was dropped and why. Thread-safe.
void logDroppedLink(std::string_view text, std::string_view why);

// Parses a link and runs it at once; a link that names no real recording is
// dropped. For headless use and tests; the application queues links through
// AgentLinkRunner.
std::optional<Result> handleNow(std::string_view text, const std::filesystem::path& home,
                                AgentExporter& exporter);

}  // namespace brimlet::AgentLinks
