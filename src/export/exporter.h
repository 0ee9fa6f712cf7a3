#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "model/recording_bundle.h"
#include "model/recording_edit.h"

namespace brimlet {

class ExportAudio;
class ExportFrameSource;

// The entry points of every export: a recording folder to one MP4 or GIF
// file, or to PNG stills. Each call builds its own render plan and readers,
// blocks its calling thread until the work is done (run it on a worker
// thread, never on the main thread), and may run beside other exports.
// Failures are thrown: ExportError (export/export_error.h) with the
// messages shown to the user, and the plan's errors (RecordingEditError,
// JsonDecodingError, std::system_error, InvalidRecordingError) passed on
// unchanged. The media layer's MediaError, which names the file, becomes
// ExportError::failed in exportFile and is passed on by exportFrames.
class Exporter {
 public:
  // Called with the fraction done, from 0 to 1, on the thread that called
  // the export, never on another; may be empty.
  using Progress = std::function<void(double fraction)>;

  class OutputFrames;

  // Exports the edited take to `output`: a GIF when the edit's format is
  // gif, else an MP4. `edit`, when given, is the edit to export in place of
  // the folder's edit.json, for a caller that has already read the edit and
  // named the file after its format, so that the file's kind is the one it
  // chose even when edit.json changes meanwhile. The file is written beside
  // `output` and renamed over it on success; a file already at `output`
  // stays until then, and a failed export leaves nothing behind. Once
  // `stop` is requested the export gives up at the next frame and throws
  // ExportError::stopped, leaving nothing behind either.
  static void exportFile(const RecordingBundle& bundle, const std::filesystem::path& output,
                         const Progress& progress,
                         const std::optional<RecordingEdit>& edit = std::nullopt,
                         std::stop_token stop = {});

  // Writes the composed picture at each source time (trim and speed blocks
  // do not apply) as "frame-%.2f.png" into `folder`, made when missing, and
  // returns the files written in ascending time, each once. Times are
  // limited to the take; a time without a screen picture writes nothing.
  // Files written before a failure stay.
  static std::vector<std::filesystem::path> exportFrames(const RecordingBundle& bundle,
                                                         const std::vector<double>& times,
                                                         const std::filesystem::path& folder);

  // The GIF and MP4 paths of an export run, writing `frames` (normally the
  // run's OutputFrames) to `output` beside it and renaming on success.
  // `audio` is the MP4's sound, or null for a file with video alone.
  static void writeGIF(ExportFrameSource& frames, const std::filesystem::path& output,
                       const Progress& progress, std::stop_token stop = {});
  static void writeMP4(ExportFrameSource& frames, ExportAudio* audio,
                       const std::filesystem::path& output, const Progress& progress,
                       std::stop_token stop = {});
};

}  // namespace brimlet
