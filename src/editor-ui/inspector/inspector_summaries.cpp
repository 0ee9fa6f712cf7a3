#include "editor-ui/inspector/inspector_summaries.h"

#include <algorithm>
#include <cmath>

#include "editor-ui/inspector/value_labels.h"
#include "editor-ui/timecode.h"
#include "editor/preview_model.h"
#include "model/look_preset_store.h"

namespace brimlet {

namespace {

const QString separator = QStringLiteral(" · ");

}  // namespace

QString positionName(KeystrokeStyle::Position position) {
  using P = KeystrokeStyle::Position;
  switch (position) {
    case P::topLeft:
      return QStringLiteral("Top Left");
    case P::top:
      return QStringLiteral("Top");
    case P::topRight:
      return QStringLiteral("Top Right");
    case P::left:
      return QStringLiteral("Left");
    case P::center:
      return QStringLiteral("Centre");
    case P::right:
      return QStringLiteral("Right");
    case P::bottomLeft:
      return QStringLiteral("Bottom Left");
    case P::bottom:
      return QStringLiteral("Bottom");
    case P::bottomRight:
      return QStringLiteral("Bottom Right");
  }
  return QStringLiteral("Bottom");
}

QString presetsSummary(const PreviewModel& model, const LookPresetStore& presets) {
  for (const LookPreset& preset : presets.presets()) {
    if (preset.matchesEdit(model.edit())) return QString::fromStdString(preset.name);
  }
  return QStringLiteral("Custom");
}

QString formatSummary(const PreviewModel& model) {
  return displayName(model.edit().format.value_or(OutputFormat::wide));
}

QString backgroundSummary(const PreviewModel& model) {
  return QString::fromStdString(model.edit().frame.value_or(FrameStyle{}).fill.displayName());
}

QString frameSummary(const PreviewModel& model) {
  const FrameStyle style = model.edit().frame.value_or(FrameStyle{});
  if (style.fill.kind() == FrameStyle::Fill::Kind::none) return QStringLiteral("Off");
  return percentText(style.padding) + separator + wholeNumberText(style.cornerRadius) + separator +
         percentText(style.shadow);
}

QString zoomSummary(const PreviewModel& model) {
  if (const std::optional<ZoomSegment> zoom = model.selectedZoom()) {
    return formatTimecode(zoom->start) + QStringLiteral(" to ") + formatTimecode(zoom->end);
  }
  return QString::number(model.zoomsInEffect().size()) + separator + timesText(model.zoomAmount());
}

QString speedSummary(const PreviewModel& model) {
  const auto& spans = model.edit().speedSpans;
  if (!spans || spans->empty()) return QStringLiteral("None");
  return QString::number(spans->size()) + separator + formatTimecode(model.outputDuration());
}

QString cursorKindName(CursorStyle::Kind kind) {
  switch (kind) {
    case CursorStyle::Kind::recorded:
      return QStringLiteral("Recorded");
    case CursorStyle::Kind::arrow:
      return QStringLiteral("Arrow");
    case CursorStyle::Kind::windowsArrow:
      return QStringLiteral("Windows");
    case CursorStyle::Kind::circle:
      return QStringLiteral("Circle");
  }
  return {};
}

QString cursorSummary(const PreviewModel& model) {
  const CursorStyle style = model.edit().cursor.value_or(CursorStyle{});
  if (style.hidden) return QStringLiteral("Hidden");
  const QString kind = cursorKindName(style.kind);
  // NaN is no size at all: it reads as the smallest.
  const double scale = std::isnan(style.scale) ? 0.8 : std::clamp(style.scale, 0.8, 3.0);
  return kind + separator + timesText(scale);
}

QString webcamSummary(const PreviewModel& model) {
  const WebcamStyle style = model.edit().webcam.value_or(WebcamStyle{});
  if (style.hidden) return QStringLiteral("Hidden");
  switch (style.shape) {
    case WebcamStyle::Shape::circle:
      return QStringLiteral("Circle");
    case WebcamStyle::Shape::squircle:
      return QStringLiteral("Squircle");
    case WebcamStyle::Shape::roundedSquare:
      return QStringLiteral("Square");
  }
  return QStringLiteral("Circle");
}

QString keysSummary(const PreviewModel& model) {
  if (!model.hasKeys()) return QStringLiteral("No keys");
  if (!model.edit().keys || model.edit().keys->hidden) return QStringLiteral("Off");
  return positionName(model.keystrokeStyle().position);
}

}  // namespace brimlet
