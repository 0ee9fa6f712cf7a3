#pragma once

#include <optional>
#include <string_view>

#include "model/recording_edit.h"

namespace brimlet {

// The kind of file an export of a take writes.
enum class ExportFileKind { mp4, gif };

// An animated GIF exactly when the edit's format is gif; an MP4 for every
// other format and without an edit. Every caller that names, types or
// writes an export file decides through this one rule.
inline ExportFileKind exportFileKind(const std::optional<RecordingEdit>& edit) {
  return edit && edit->format == OutputFormat::gif ? ExportFileKind::gif : ExportFileKind::mp4;
}

// "mp4" or "gif", without the dot.
inline std::string_view fileExtension(ExportFileKind kind) {
  return kind == ExportFileKind::gif ? "gif" : "mp4";
}

}  // namespace brimlet
