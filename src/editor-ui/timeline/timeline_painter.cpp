#include "editor-ui/timeline/timeline_painter.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QPainterPath>
#include <algorithm>

#include "editor-ui/timeline/time_ruler.h"
#include "editor-ui/timeline/timeline_colors.h"
#include "editor-ui/timeline/timeline_trim.h"
#include "editor-ui/timeline/waveform.h"
#include "editor/preview_model.h"
#include "ui/desktop_font.h"
#include "ui/palette_colors.h"
#include "ui/symbols.h"

namespace brimlet {

namespace {

constexpr double kCornerRadius = 5;
constexpr double kSelectedBorder = 1.5;
// Text sizes beside a 13 pt system font (see desktopFont).
constexpr int kCaptionPoints = 11;
constexpr int kCaption2Points = 10;
constexpr int kSymbolPixels = 12;
constexpr int kSmallSymbolPixels = 10;

QFont captionFont(const QFont& base, int points, QFont::Weight weight) {
  QFont font = desktopFont(base, points);
  font.setWeight(weight);
  return font;
}

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(float(color.alphaF() * alpha));
  return color;
}

QPainterPath rounded(const QRectF& rect, double radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

// A row of label parts drawn centred (or from the left edge) in a rectangle.
struct LabelRow {
  struct Part {
    QString symbol;
    int symbolPixels = kSymbolPixels;
    QString text;
    QFont font;
  };
  std::vector<Part> parts;
  double spacing = 4;

  double partWidth(const Part& part) const {
    return part.symbol.isEmpty() ? QFontMetricsF(part.font).horizontalAdvance(part.text)
                                 : double(part.symbolPixels);
  }
  double width() const {
    double total = 0;
    for (const Part& part : parts) total += partWidth(part);
    return total + spacing * double(std::max<std::size_t>(1, parts.size()) - 1);
  }
  void paint(QPainter& painter, double left, double midY, const QColor& color) const {
    double x = left;
    for (const Part& part : parts) {
      const double w = partWidth(part);
      if (part.symbol.isEmpty()) {
        const QFontMetricsF metrics(part.font);
        painter.setFont(part.font);
        painter.setPen(color);
        painter.drawText(QPointF(x, midY + (metrics.ascent() - metrics.descent()) / 2), part.text);
      } else {
        const QIcon icon = symbolIcon(part.symbol.toStdString(), color);
        const QRect box(int(std::lround(x)), int(std::lround(midY - part.symbolPixels / 2.0)),
                        part.symbolPixels, part.symbolPixels);
        icon.paint(&painter, box);
      }
      x += w + spacing;
    }
  }
};

}  // namespace

BlockLook blockLook(TimelineBlock::Look look, const QPalette& palette) {
  switch (look) {
    case TimelineBlock::Look::zoom:
      return {accentColor(palette), 0.55, 0.9};
    case TimelineBlock::Look::cut:
      return {systemRedColor(palette), 0.45, 0.8};
    case TimelineBlock::Look::speed:
      return {systemPurpleColor(palette), 0.45, 0.8};
    case TimelineBlock::Look::webcam:
      return {systemGreenColor(palette), 0.5, 0.85};
    case TimelineBlock::Look::keys:
      return {systemOrangeColor(palette), 0.4, 0.75};
    case TimelineBlock::Look::audio:
      return {systemBlueColor(palette), 0.3, 0.55};
  }
  return {};
}

TimelinePainter::TimelinePainter(QPainter& painter, const QPalette& palette,
                                 const PreviewModel& model, const TimelineScene& scene,
                                 const TimelineMedia& media)
    : painter_(painter),
      palette_(palette),
      model_(model),
      scene_(scene),
      layout_(scene.layout),
      media_(media) {}

void TimelinePainter::paint() {
  painter_.setRenderHint(QPainter::Antialiasing);
  paintHeaders();
  painter_.save();
  painter_.translate(TimelineLayout::lanesX(), 0);
  paintRuler();
  paintStrip();
  for (const TimelineLayout::Row& row : layout_.rows) {
    if (row.kind == TimelineLayout::Row::Kind::lane) paintLane(row, scene_.blocks);
  }
  paintPlayhead();
  painter_.restore();
}

void TimelinePainter::paintHeaders() {
  const std::optional<PreviewLane>& selected = model_.selectedLane();
  for (const TimelineLayout::Row& row : layout_.rows) {
    if (row.kind == TimelineLayout::Row::Kind::strip) paintHeader(row, pictureHeader(), false);
    if (row.kind == TimelineLayout::Row::Kind::lane) {
      paintHeader(row, laneHeader(row.lane), selected && *selected == row.lane);
    }
  }
}

void TimelinePainter::paintHeader(const TimelineLayout::Row& row, const LaneHeader& header,
                                  bool selected) {
  const QColor color = selected ? accentTextColor(palette_) : secondaryTextColor(palette_);
  const double midY = row.y + row.height / 2;
  const double barHeight = std::max(8.0, row.height - 10);
  if (selected) {
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(color);
    painter_.drawRoundedRect(QRectF(0, midY - barHeight / 2, 3, barHeight), 1.5, 1.5);
  }
  const QRect symbolBox(3 + 5 + 1, int(std::lround(midY - kSymbolPixels / 2.0)), kSymbolPixels,
                        kSymbolPixels);
  symbolIcon(header.symbol, color).paint(&painter_, symbolBox);
  const QFont font = headerFont(painter_.font(), selected);
  const QFontMetricsF metrics(font);
  painter_.setFont(font);
  painter_.setPen(color);
  const QString text = metrics.elidedText(header.text, Qt::ElideRight, headerTextRoom());
  painter_.drawText(QPointF(headerTextX, midY + (metrics.ascent() - metrics.descent()) / 2), text);
}

QFont TimelinePainter::headerFont(const QFont& base, bool selected) {
  return captionFont(base, kCaptionPoints, selected ? QFont::Bold : QFont::Normal);
}

void TimelinePainter::paintRuler() {
  const TimelineLayout::Row& row = layout_.rulerRow();
  const TimelineScale& scale = layout_.scale;
  painter_.save();
  painter_.translate(0, row.y);
  TimeRuler::drawTicks(painter_, QSizeF(scale.width, row.height), scale.width, scale.duration,
                       TimeRuler::tickStep(scale.width, scale.duration), palette_);
  painter_.restore();
}

void TimelinePainter::paintStrip() {
  const TimelineLayout::Row& row = layout_.stripRow();
  const TimelineScale& scale = layout_.scale;
  const QRectF strip(0, row.y, scale.width, row.height);
  const QPainterPath shape = rounded(strip, kCornerRadius);
  painter_.save();
  painter_.setClipPath(shape);
  painter_.fillPath(shape, quaternaryFillColor(palette_));
  const TimelineMedia::Thumbnails& stills = media_.thumbnails();
  if (!stills.empty()) {
    const double gap = 1;
    const double cellWidth =
        (scale.width - gap * double(stills.size() - 1)) / double(stills.size());
    for (std::size_t i = 0; i < stills.size(); ++i) {
      if (!stills[i] || cellWidth <= 0) continue;
      const QImage& image = *stills[i];
      const QRectF cell(double(i) * (cellWidth + gap), row.y, cellWidth, row.height);
      // Filling the cell, keeping the picture's shape; what sticks out is cut off.
      const double fill = std::max(cell.width() / image.width(), cell.height() / image.height());
      const QSizeF shown(cell.width() / fill, cell.height() / fill);
      const QRectF source((image.width() - shown.width()) / 2,
                          (image.height() - shown.height()) / 2, shown.width(), shown.height());
      painter_.save();
      painter_.setClipRect(cell, Qt::IntersectClip);
      painter_.setRenderHint(QPainter::SmoothPixmapTransform);
      painter_.drawImage(cell, image, source);
      painter_.restore();
    }
  }
  painter_.restore();

  const TrimGeometry& trim = scene_.trim;
  const QColor shade(0, 0, 0, int(0.55 * 255));
  painter_.fillRect(trim.leftShade, shade);
  painter_.fillRect(trim.rightShade, shade);
  const QColor yellow = systemYellowColor(palette_);
  if (trim.frame.width() > 0) {
    painter_.setPen(QPen(yellow, 2));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRoundedRect(trim.frame.adjusted(1, 1, -1, -1), kCornerRadius - 1,
                             kCornerRadius - 1);
  }
  painter_.setPen(Qt::NoPen);
  for (const QRectF& handle : {trim.startHandle, trim.endHandle}) {
    painter_.setBrush(yellow);
    painter_.drawRoundedRect(handle, 3, 3);
    painter_.setBrush(QColor(0, 0, 0, 128));
    painter_.drawRoundedRect(QRectF(handle.center().x() - 1, handle.center().y() - 5, 2, 10), 1, 1);
  }
}

double TimelinePainter::laneOpacity(const PreviewLane& lane) const {
  const RecordingEdit& edit = model_.edit();
  if (lane.kind == PreviewLane::Kind::webcam) return edit.webcam && edit.webcam->hidden ? 0.5 : 1;
  if (lane.kind == PreviewLane::Kind::keys) return edit.keys && !edit.keys->hidden ? 1 : 0.5;
  return 1;
}

void TimelinePainter::paintLane(const TimelineLayout::Row& row,
                                const std::vector<TimelineBlock>& blocks) {
  const QRectF lane = layout_.laneRect(row);
  painter_.save();
  painter_.setOpacity(laneOpacity(row.lane));
  painter_.fillPath(rounded(lane, kCornerRadius), withAlpha(quaternaryFillColor(palette_), 0.6));
  if (row.lane.kind == PreviewLane::Kind::audio) {
    const auto found = media_.peaks().find(row.lane.audioKind);
    if (found != media_.peaks().end()) {
      const Waveform waveform{found->second};
      painter_.fillPath(waveform.path(lane.adjusted(0, 4, 0, -4)),
                        withAlpha(palette_.color(QPalette::WindowText), 0.45));
    }
  }
  for (const TimelineBlock& block : blocks) {
    if (block.lane == row.lane) paintBlock(block);
  }
  if (row.lane.kind == PreviewLane::Kind::keys) paintKeyPresses(row);
  const std::optional<PreviewLane>& selected = model_.selectedLane();
  if (selected && *selected == row.lane) {
    painter_.setPen(QPen(accentColor(palette_), kSelectedBorder));
    painter_.setBrush(Qt::NoBrush);
    const double inset = kSelectedBorder / 2;
    painter_.drawRoundedRect(lane.adjusted(inset, inset, -inset, -inset), kCornerRadius - inset,
                             kCornerRadius - inset);
  }
  painter_.restore();
}

void TimelinePainter::paintBlock(const TimelineBlock& block) {
  const BlockLook look = blockLook(block.look, palette_);
  const QPainterPath shape = rounded(block.rect, kCornerRadius);
  painter_.save();
  painter_.setClipPath(shape, Qt::IntersectClip);
  painter_.fillPath(shape, withAlpha(look.color, block.selected ? look.selected : look.normal));
  if (block.selected) {
    const double inset = kSelectedBorder / 2;
    painter_.setPen(QPen(palette_.color(QPalette::WindowText), kSelectedBorder));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRoundedRect(block.rect.adjusted(inset, inset, -inset, -inset),
                             kCornerRadius - inset, kCornerRadius - inset);
  }
  paintBlockLabel(block, block.rect);
  painter_.restore();
}

void TimelinePainter::paintBlockLabel(const TimelineBlock& block, const QRectF& rect) {
  const QFont base = painter_.font();
  LabelRow label;
  const double midY = rect.center().y();
  switch (block.look) {
    case TimelineBlock::Look::zoom:
      label.parts.push_back({block.followsCursor ? QStringLiteral("cursorarrow.motionlines")
                                                 : QStringLiteral("scope"),
                             kSymbolPixels});
      if (block.amountText) {
        label.parts.push_back(
            {{}, 0, *block.amountText, captionFont(base, kCaption2Points, QFont::DemiBold)});
      }
      break;
    case TimelineBlock::Look::cut:
      label.parts.push_back({QStringLiteral("scissors"), kSymbolPixels});
      break;
    case TimelineBlock::Look::speed:
      label.spacing = 3;
      label.parts.push_back({{},
                             0,
                             QStringLiteral("%1×").arg(block.speedFactor),
                             captionFont(base, kCaptionPoints, QFont::Bold)});
      if (block.mutesSound) {
        label.parts.push_back({QStringLiteral("speaker.slash.fill"), kSmallSymbolPixels});
      }
      break;
    case TimelineBlock::Look::webcam:
      label.parts.push_back({QStringLiteral("video.fill"), kSymbolPixels});
      if (block.overridesLook) {
        label.parts.push_back({QStringLiteral("paintbrush.pointed.fill"), kSmallSymbolPixels});
      }
      break;
    case TimelineBlock::Look::keys:
      return;
    case TimelineBlock::Look::audio: {
      if (!block.volumeText) return;
      const QFont font = captionFont(base, kCaption2Points, QFont::Bold);
      const QFontMetricsF metrics(font);
      const double textWidth = metrics.horizontalAdvance(*block.volumeText);
      const QRectF badge(rect.left() + 5, midY - (metrics.height() + 2) / 2, textWidth + 10,
                         metrics.height() + 2);
      painter_.setPen(Qt::NoPen);
      painter_.setBrush(QColor(0, 0, 0, int(0.65 * 255)));
      painter_.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
      painter_.setFont(font);
      painter_.setPen(Qt::white);
      painter_.drawText(
          QPointF(badge.left() + 5, midY + (metrics.ascent() - metrics.descent()) / 2),
          *block.volumeText);
      return;
    }
  }
  label.paint(painter_, rect.center().x() - label.width() / 2, midY, Qt::white);
}

void TimelinePainter::paintKeyPresses(const TimelineLayout::Row& row) {
  QPainterPath marks;
  for (const QRectF& mark :
       keyPressMarks(model_.keyPressTimes(), layout_.scale, row.y, row.height)) {
    marks.addRect(mark);
  }
  painter_.fillPath(marks, withAlpha(palette_.color(QPalette::WindowText), 0.55));
}

void TimelinePainter::paintPlayhead() {
  const double x = layout_.scale.x(model_.currentTime());
  const QColor red = systemRedColor(palette_);
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(red);
  painter_.drawRoundedRect(QRectF(x - 1, 0, 2, layout_.height), 1, 1);
  painter_.drawRoundedRect(QRectF(x - 5, 0, 10, 8), 2, 2);
}

}  // namespace brimlet
