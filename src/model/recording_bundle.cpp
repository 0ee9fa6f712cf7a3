#include "model/recording_bundle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "model/file_names.h"
#include "model/recording_names.h"
#include "platform/atomic_file.h"

namespace brimlet {

namespace {

[[noreturn]] void throwFileError(const char* what, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(what, path,
                                          std::error_code(error, std::system_category()));
}

}  // namespace

RecordingBundle RecordingBundle::create(const std::filesystem::path& parent,
                                        std::string_view name) {
  const std::string fallback =
      fillNameTemplate(builtInNameTemplate, std::chrono::system_clock::now());
  const std::string base = sanitizeRecordingName(name, fallback);
  std::filesystem::create_directories(parent);

  // mkdir fails with EEXIST for anything already there (a file, a folder, a
  // dangling link), so the check for a free name and the claim are one step.
  std::filesystem::path recording;
  for (long long number = 1;; ++number) {
    std::string candidate = base;
    if (number > 1) candidate += " " + std::to_string(number);
    candidate += folderExtension;
    recording = parent / candidate;
    if (::mkdir(recording.c_str(), 0777) == 0) break;
    if (errno != EEXIST) throwFileError("cannot create the recording folder", recording, errno);
  }

  RecordingBundle bundle{recording};
  if (::mkdir(bundle.cursorsFolder().c_str(), 0777) != 0) {
    const int error = errno;
    ::rmdir(recording.c_str());
    throwFileError("cannot create the cursors folder", bundle.cursorsFolder(), error);
  }
  return bundle;
}

RecordingMeta RecordingBundle::readMeta() const {
  return readRecordingJson<RecordingMeta>(metaFile(), platform::RecordingFileLimits::metaJson);
}

EventLog RecordingBundle::readEvents() const {
  return readRecordingJson<EventLog>(eventsFile(), platform::RecordingFileLimits::eventsJson);
}

std::vector<CursorImageInfo> RecordingBundle::readCursorList() const {
  return readRecordingJson<std::vector<CursorImageInfo>>(
      cursorsFile(), platform::RecordingFileLimits::cursorsJson);
}

void RecordingBundle::writeEvents(const EventLog& log) const {
  platform::writeFileAtomically(eventsFile(), encodeRecordingJson(withFiniteValues(log)));
}

void RecordingBundle::writeCursors(const std::vector<CursorImageInfo>& cursors,
                                   const std::map<std::int64_t, std::string>& images) const {
  const std::filesystem::path pictureFolder = cursorsFolder();
  for (const CursorImageInfo& cursor : cursors) {
    const auto bytes = images.find(cursor.id);
    if (bytes == images.end()) continue;
    const auto target = fileInsideFolder(pictureFolder, cursor.file);
    if (!target) {
      throw std::filesystem::filesystem_error(
          "not a file name inside the cursors folder: \"" + cursor.file + "\"", pictureFolder,
          std::make_error_code(std::errc::invalid_argument));
    }
    platform::writeFileAtomically(*target, bytes->second);
  }
  platform::writeFileAtomically(cursorsFile(), encodeRecordingJson(cursors));
}

std::filesystem::path RecordingBundle::audioFile(AudioTrack::Kind kind) const {
  return folder / (std::string(enumName(kind)) + ".caf");
}

}  // namespace brimlet
