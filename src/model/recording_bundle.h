#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/cursor_image_info.h"
#include "model/input_event.h"
#include "model/json_coding.h"
#include "model/recording_meta.h"
#include "platform/regular_file.h"

namespace brimlet {

// The one encoding of the recording folder's files (meta.json, events.json,
// cursors.json, audio-diagnostics.json): compact, keys sorted, dates in ISO
// 8601 with whole seconds. Throws JsonEncodingError for a NaN or infinite
// double, producing nothing. Stateless, so any thread may call it.
template <class T>
std::string encodeRecordingJson(const T& value) {
  return writeJson(toJsonValue(value), JsonStyle::compact);
}

// The one decoding of the recording folder's files: strict about the types of
// known keys, ignoring unknown ones. Throws JsonDecodingError naming the
// coding path and the reason. Stateless, so decodes may run at the same time.
template <class T>
T decodeRecordingJson(std::string_view bytes) {
  return decodeJson<T>(bytes);
}

// Reads one JSON file of a recording folder, a regular file of at most
// `maxBytes` (platform::RecordingFileLimits), and decodes it. Throws
// platform::FileReadError (a std::system_error) when it cannot be read, and
// JsonDecodingError beginning with the file's name ("events.json cannot be
// read: ...") when it does not decode.
template <class T>
T readRecordingJson(const std::filesystem::path& file, std::uint64_t maxBytes) {
  const std::string bytes = platform::readRegularFile(file, maxBytes);
  try {
    return decodeRecordingJson<T>(bytes);
  } catch (const JsonDecodingError& error) {
    throw error.inFile(file.filename().string());
  }
}

// The folder of one take, "<name>.brimlet"; every file of the take is found
// from `folder` by a fixed name.
struct RecordingBundle {
  static constexpr std::string_view folderExtension = ".brimlet";

  std::filesystem::path folder;

  bool operator==(const RecordingBundle&) const = default;

  // Makes a new recording folder with its "cursors" folder inside `parent`
  // (made first when missing), named after `name` cleaned by
  // sanitizeRecordingName (the built-in template for now when nothing is
  // left), with " 2", " 3" ... after the base name while the name is taken.
  // The folder is claimed by creating it, so two takes never share one.
  // Throws std::filesystem::filesystem_error when a folder cannot be made;
  // nothing is left behind then.
  static RecordingBundle create(const std::filesystem::path& folder, std::string_view name);

  // Writes `log` as events.json, atomically, without its non-finite values
  // (see withFiniteValues). Throws std::system_error when writing fails; the
  // file is then not written.
  void writeEvents(const EventLog& log) const;

  // Writes, in order, the PNG bytes of each listed cursor that has some in
  // `images` (keyed by id) under the entry's `file` in the "cursors" folder,
  // then all entries as cursors/cursors.json; every file atomically. The
  // first failure ends the writing and is thrown; files written before it
  // stay. An entry whose `file` is not a bare file name fails with
  // std::errc::invalid_argument before anything of it is written.
  void writeCursors(const std::vector<CursorImageInfo>& cursors,
                    const std::map<std::int64_t, std::string>& images) const;

  std::filesystem::path metaFile() const { return folder / "meta.json"; }
  std::filesystem::path eventsFile() const { return folder / "events.json"; }
  std::filesystem::path cursorsFolder() const { return folder / "cursors"; }
  std::filesystem::path cursorsFile() const { return cursorsFolder() / "cursors.json"; }
  std::filesystem::path editFile() const { return folder / "edit.json"; }
  std::filesystem::path screenVideoFile() const { return folder / "recording.mov"; }
  std::filesystem::path webcamVideoFile() const { return folder / "webcam.mov"; }
  // "system.caf" or "microphone.caf".
  std::filesystem::path audioFile(AudioTrack::Kind kind) const;
  std::filesystem::path audioDiagnosticsFile() const { return folder / "audio-diagnostics.json"; }
  std::filesystem::path agentFolder() const { return folder / "agent"; }

  // meta.json, events.json and cursors.json read and decoded within their
  // limits; see readRecordingJson for the errors.
  RecordingMeta readMeta() const;
  EventLog readEvents() const;
  std::vector<CursorImageInfo> readCursorList() const;
};

}  // namespace brimlet
