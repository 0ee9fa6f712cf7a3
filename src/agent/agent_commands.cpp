#include "agent/agent_commands.h"

#include <chrono>
#include <system_error>

#include "model/export_file_kind.h"
#include "model/recording_edit.h"
#include "platform/atomic_file.h"
#include "platform/system_log.h"

namespace brimlet::AgentLinks {

namespace {

namespace fs = std::filesystem;

// True when `folder` is a directory itself, not a link to one. A missing
// folder is made first.
bool isRealFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directory(folder, ec);
  return fs::is_directory(fs::symlink_status(folder, ec));
}

std::vector<std::string> pathTexts(const std::vector<fs::path>& paths) {
  std::vector<std::string> out;
  out.reserve(paths.size());
  for (const fs::path& path : paths) out.push_back(path.string());
  return out;
}

std::vector<std::string> runFrame(const Request& request, AgentExporter& exporter) {
  const std::optional<std::string> value = request.times;
  const std::vector<double> times = value ? parseTimes(*value) : std::vector<double>{};
  if (times.empty()) throw LinkError::missing("t");
  if (times.size() > maxFrameTimes) throw LinkError::tooManyTimes();
  return pathTexts(exporter.exportFrames(request.recording, times, request.agentFolder()));
}

std::vector<std::string> runExport(const Request& request, AgentExporter& exporter) {
  const std::optional<RecordingEdit> edit = RecordingEdit::readEditOrNone(request.recording);
  const fs::path output =
      request.agentFolder() / ("export." + std::string(fileExtension(exportFileKind(edit))));
  // The exporter writes beside the output and renames when the file is
  // whole, so a failed run leaves the previous export.
  exporter.exportFile(request.recording, output, edit);
  return {output.string()};
}

void writeResult(Result& result, const Request& request) {
  result.finishedAt =
      std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
  if (!isRealFolder(request.agentFolder())) return;
  try {
    platform::writeFileAtomically(request.resultFile(), result.encode());
  } catch (const std::exception&) {
    // The result file is the only report; there is nowhere else to say it.
  }
}

}  // namespace

void logDroppedLink(std::string_view text, std::string_view why) {
  // A dropped link leaves no result file; this line is how an agent or a
  // person learns why. Very long links are cut, the reason never.
  constexpr std::size_t longest = 500;
  std::string shown(text.substr(0, longest));
  if (text.size() > longest) shown += "...";
  platform::logWarning("dropped the link \"" + shown + "\": " + std::string(why));
}

std::optional<Result> runRequest(const Request& request, AgentExporter& exporter) {
  if (!isRealFolder(request.agentFolder())) {
    logDroppedLink("brimlet://" + request.command + "?bundle=" + request.bundleValue,
                   request.agentFolder().string() +
                       " is a link or a file, not a folder; nothing is written through it");
    return std::nullopt;
  }
  std::error_code ec;
  fs::remove(request.resultFile(), ec);

  Result result;
  result.command = request.command;
  try {
    if (request.command == "frame") {
      result.files = runFrame(request, exporter);
    } else if (request.command == "export") {
      result.files = runExport(request, exporter);
    } else {
      throw LinkError::unknownCommand(request.command);
    }
    result.ok = true;
  } catch (const std::exception& failure) {
    result.files.clear();
    result.error = failure.what();
  } catch (...) {
    result.files.clear();
    result.error = "The command failed.";
  }
  writeResult(result, request);
  return result;
}

void reportFailure(const Request& request, const std::string& message) {
  if (!isRealFolder(request.agentFolder())) return;
  Result result;
  result.command = request.command;
  result.error = message;
  writeResult(result, request);
}

std::optional<Result> handleNow(std::string_view text, const std::filesystem::path& home,
                                AgentExporter& exporter) {
  const std::optional<Link> link = parseLink(text);
  if (!link) {
    logDroppedLink(text, "not a brimlet link");
    return std::nullopt;
  }
  std::string dropped;
  const std::optional<Request> request = makeRequest(*link, home, &dropped);
  if (!request) {
    logDroppedLink(text, dropped);
    return std::nullopt;
  }
  return runRequest(*request, exporter);
}

}  // namespace brimlet::AgentLinks
