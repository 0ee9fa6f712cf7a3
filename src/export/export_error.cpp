#include "export/export_error.h"

#include <utility>

namespace brimlet {

namespace {

std::string describe(ExportError::Kind kind, const std::string& text) {
  switch (kind) {
    case ExportError::Kind::cannotStart:
      return "Export could not start: " + text;
    case ExportError::Kind::failed:
      return "Export failed: " + text;
    case ExportError::Kind::stopped:
      return "Export stopped: Brimlet quit before it finished.";
    case ExportError::Kind::noVideoTrack:
      break;
  }
  return "The recording has no video track.";
}

}  // namespace

ExportError::ExportError(Kind kind, std::string text)
    : std::runtime_error(describe(kind, text)), kind_(kind), text_(std::move(text)) {}

ExportError ExportError::cannotStart(std::string text) {
  return ExportError(Kind::cannotStart, std::move(text));
}

ExportError ExportError::failed(std::string text) {
  return ExportError(Kind::failed, std::move(text));
}

ExportError ExportError::noVideoTrack() { return ExportError(Kind::noVideoTrack, {}); }

ExportError ExportError::stopped() { return ExportError(Kind::stopped, {}); }

}  // namespace brimlet
