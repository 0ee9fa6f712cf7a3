#include "agent/agent_commands.h"

#include <chrono>
#include <random>
#include <system_error>

#include "model/recording_edit.h"
#include "platform/atomic_file.h"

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

// The recording's edit; absent when edit.json cannot be read (no edit yet).
// Throws RecordingEditError when it is there but not a valid edit.
std::optional<RecordingEdit> readEdit(const RecordingBundle& recording) {
  std::string bytes;
  try {
    bytes = platform::readFile(recording.editFile());
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  return RecordingEdit::decodeJSON(bytes);
}

// A name in `folder` that nothing has yet; the rename of the finished export
// is then the only change to the export's own name.
fs::path temporaryExportPath(const fs::path& folder, const std::string& extension) {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  while (true) {
    std::string name = ".export-";
    for (int i = 0; i < 8; ++i) name.push_back(letters[generator() % (sizeof(letters) - 1)]);
    const fs::path path = folder / (name + "." + extension);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return path;
  }
}

std::vector<std::string> runExport(const Request& request, AgentExporter& exporter) {
  const std::optional<RecordingEdit> edit = readEdit(request.recording);
  const std::string extension =
      AgentExporter::containerFor(edit) == AgentExporter::Container::gif ? "gif" : "mp4";
  const fs::path output = request.agentFolder() / ("export." + extension);
  const fs::path temporary = temporaryExportPath(request.agentFolder(), extension);
  std::error_code ec;
  try {
    exporter.exportFile(request.recording, temporary, edit);
  } catch (...) {
    fs::remove(temporary, ec);
    throw;
  }
  fs::rename(temporary, output, ec);
  if (ec) {
    fs::remove(temporary, ec);
    throw std::system_error(ec, "cannot replace " + output.string());
  }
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

std::optional<Result> runRequest(const Request& request, AgentExporter& exporter) {
  if (!isRealFolder(request.agentFolder())) return std::nullopt;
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

std::optional<Result> handleNow(std::string_view text, const std::filesystem::path& home,
                                AgentExporter& exporter) {
  const std::optional<Link> link = parseLink(text);
  if (!link) return std::nullopt;
  const std::optional<Request> request = makeRequest(*link, home);
  if (!request) return std::nullopt;
  return runRequest(*request, exporter);
}

}  // namespace brimlet::AgentLinks
