#include "editor-ui/timeline/timeline_blocks.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "editor-ui/timecode.h"
#include "editor/preview_model.h"

namespace brimlet {

namespace {

constexpr double kMinimumBlockWidth = 4;
constexpr double kMaximumHandleWidth = 8;
constexpr double kAmountLabelWidth = 70;
constexpr double kVolumeBadgeWidth = 50;

template <class S>
TimelineBlock placed(const S& span, const PreviewLane& lane, const TimelineLayout& layout,
                     const TimelineLayout::Row& row, TimelineBlock::Look look, QString name,
                     bool selected) {
  TimelineBlock block;
  block.lane = lane;
  block.id = span.id;
  block.start = span.start;
  block.end = span.end;
  block.rect = blockRect(span.start, span.end, layout.scale, row.y, row.height);
  block.handleWidth = blockHandleWidth(span.start, span.end, layout.scale);
  block.look = look;
  block.name = std::move(name);
  block.selected = selected;
  return block;
}

}  // namespace

QString TimelineBlock::valueText() const {
  return formatTimecode(start) + QStringLiteral(" to ") + formatTimecode(end);
}

QRectF blockRect(double start, double end, const TimelineScale& scale, double y, double height) {
  return {scale.x(start), y, std::max(kMinimumBlockWidth, scale.length(end - start)), height};
}

double blockHandleWidth(double start, double end, const TimelineScale& scale) {
  return std::min(scale.length(end - start) / 3, kMaximumHandleWidth);
}

int speedFactor(double speed) { return static_cast<int>(std::clamp(speed, 1.0, 16.0)); }

QString speedBlockName(const SpeedSpan& span) {
  if (span.speed <= 0) return QStringLiteral("Cut");
  return QStringLiteral("Speed %1x").arg(speedFactor(span.speed));
}

QString zoomAmountText(std::optional<double> amount, double editAmount) {
  const double shown = amount ? std::clamp(*amount, 1.25, 3.0) : editAmount;
  return QLocale().toString(shown, 'f', 1) + QStringLiteral("×");
}

QString volumeText(double volume) {
  return QStringLiteral("%1%").arg(static_cast<long long>(std::llround(volume * 100)));
}

std::vector<QRectF> keyPressMarks(const std::vector<double>& times, const TimelineScale& scale,
                                  double y, double height) {
  std::vector<QRectF> marks;
  marks.reserve(times.size());
  for (const double t : times) {
    marks.emplace_back(scale.x(t) - 0.5, y + 0.62 * height, 1, 0.28 * height);
  }
  return marks;
}

std::vector<TimelineBlock> timelineBlocks(const PreviewModel& model, const TimelineLayout& layout) {
  std::vector<TimelineBlock> blocks;
  const bool timed = layout.scale.duration > 0;
  for (const TimelineLayout::Row& row : layout.rows) {
    if (row.kind != TimelineLayout::Row::Kind::lane) continue;
    const PreviewLane& lane = row.lane;
    switch (lane.kind) {
      case PreviewLane::Kind::zooms: {
        const auto& zooms = model.edit().zooms ? *model.edit().zooms : model.automaticZooms();
        for (const ZoomSegment& zoom : zooms) {
          TimelineBlock block = placed(zoom, lane, layout, row, TimelineBlock::Look::zoom,
                                       QStringLiteral("Zoom"), model.selectedZoomID() == zoom.id);
          block.followsCursor = zoom.followsCursor;
          if (timed && block.rect.width() > kAmountLabelWidth) {
            block.amountText = zoomAmountText(zoom.amount, model.zoomAmount());
          }
          blocks.push_back(std::move(block));
        }
        break;
      }
      case PreviewLane::Kind::speed:
        for (const SpeedSpan& span : model.edit().speedSpans.value_or(std::vector<SpeedSpan>{})) {
          TimelineBlock block =
              placed(span, lane, layout, row,
                     span.speed <= 0 ? TimelineBlock::Look::cut : TimelineBlock::Look::speed,
                     speedBlockName(span), model.selectedSpeedSpanID() == span.id);
          block.speedFactor = speedFactor(span.speed);
          block.mutesSound = span.mutesSound.value_or(true);
          blocks.push_back(std::move(block));
        }
        break;
      case PreviewLane::Kind::webcam:
        for (const WebcamSpan& span : model.webcamSpans()) {
          TimelineBlock block = placed(span, lane, layout, row, TimelineBlock::Look::webcam,
                                       QStringLiteral("Webcam"), model.selectedSpanID() == span.id);
          block.overridesLook = span.shape || span.corner || span.size || span.cornerRadius;
          blocks.push_back(std::move(block));
        }
        break;
      case PreviewLane::Kind::keys:
        for (const KeySpan& span : model.keySpans()) {
          blocks.push_back(placed(span, lane, layout, row, TimelineBlock::Look::keys,
                                  QStringLiteral("Keys"), model.selectedKeySpanID() == span.id));
        }
        break;
      case PreviewLane::Kind::audio: {
        const QString name = lane.audioKind == AudioTrack::Kind::microphone
                                 ? QStringLiteral("Microphone")
                                 : QStringLiteral("System sound");
        for (const AudioSpan& span : model.audioSpans(lane.audioKind)) {
          const bool selected =
              model.selectedAudio() == PreviewAudioSelection{lane.audioKind, span.id};
          TimelineBlock block =
              placed(span, lane, layout, row, TimelineBlock::Look::audio, name, selected);
          if (span.volume && timed && block.rect.width() > kVolumeBadgeWidth) {
            block.volumeText = volumeText(*span.volume);
          }
          blocks.push_back(std::move(block));
        }
        break;
      }
    }
  }
  return blocks;
}

}  // namespace brimlet
