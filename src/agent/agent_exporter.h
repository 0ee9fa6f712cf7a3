#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "model/export_file_kind.h"
#include "model/recording_bundle.h"
#include "model/recording_edit.h"

namespace brimlet {

// What the agent commands need of the exporter. Both calls block until the
// work is done and are made on a worker thread, possibly for two recordings
// at once, never twice at once for the same recording. A failure is thrown as
// an exception whose what() is the message for the agent (the exporter's
// ExportError, or the file-system or media failure met).
class AgentExporter {
 public:
  virtual ~AgentExporter() = default;

  // Renders the edited recording at `times` (source seconds, in link order,
  // duplicates included): clamps each to the recording, drops duplicates,
  // writes "frame-%.2f.png" into `folder` (made when missing) for every time
  // that has a picture, and returns the written files in ascending time.
  virtual std::vector<std::filesystem::path> exportFrames(const RecordingBundle& recording,
                                                          const std::vector<double>& times,
                                                          const std::filesystem::path& folder) = 0;

  // Exports the whole recording to `output` with `edit`: the recording's
  // edit.json as the command read it (absent when there is none), so that
  // the file is of exportFileKind(edit) even when edit.json changes
  // meanwhile. The file is written beside `output` and renamed over it when
  // whole; a failure leaves an older file at `output` as it was.
  virtual void exportFile(const RecordingBundle& recording, const std::filesystem::path& output,
                          const std::optional<RecordingEdit>& edit) = 0;
};

// The exporter of this build, safe to call from several worker threads.
std::shared_ptr<AgentExporter> makeAgentExporter();

}  // namespace brimlet
