#pragma once

#include <QRectF>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

#include "editor-ui/timeline/timeline_layout.h"
#include "model/speed_span.h"

namespace brimlet {

class PreviewModel;

// One block of a lane as the timeline draws and hits it: placed from its span, at least 4 pixels
// wide, as high as its lane, with its label's parts worked out. A pure value.
struct TimelineBlock {
  enum class Look { zoom, cut, speed, webcam, keys, audio };

  PreviewLane lane;
  QUuid id;
  double start = 0;
  double end = 0;
  // In timeline coordinates.
  QRectF rect;
  // The width of each edge handle.
  double handleWidth = 0;
  bool selected = false;
  Look look = Look::zoom;
  // The accessibility label: "Zoom", "Cut", "Speed 2x", "Webcam", "Keys", "System sound",
  // "Microphone".
  QString name;

  // Zoom label: the symbol and, on blocks wider than 70 pixels, the amount ("2.0×").
  bool followsCursor = false;
  std::optional<QString> amountText;
  // Speed label: the whole factor 1...16 and whether the sound is off.
  int speedFactor = 1;
  bool mutesSound = true;
  // Webcam label: whether the block has a look of its own.
  bool overridesLook = false;
  // Audio label: the volume badge ("13%") on blocks wider than 50 pixels.
  std::optional<QString> volumeText;

  // The accessibility value: "0:01.5 to 0:04.0".
  QString valueText() const;
};

// The block of a span from s to e: x = s / D × W, at least 4 wide (4 at x 0 when D ≤ 0).
QRectF blockRect(double start, double end, const TimelineScale& scale, double y, double height);
// min(w / 3, 8) of the span's width w (0 when the duration is not positive).
double blockHandleWidth(double start, double end, const TimelineScale& scale);
// "Cut" for a speed of 0 or less, else "Speed " and the whole factor and "x".
QString speedBlockName(const SpeedSpan& span);
int speedFactor(double speed);
// The zoom's own amount kept within 1.25...3, else the edit's, with one fraction digit in the
// user's locale and "×".
QString zoomAmountText(std::optional<double> amount, double editAmount);
// round(volume × 100), halves away from zero, and "%".
QString volumeText(double volume);

// The key-press marks of a keys lane at `y`: 1 wide at x = t / D × W − 0.5 (−0.5 when D ≤ 0),
// from 62 % to 90 % of the lane's height.
std::vector<QRectF> keyPressMarks(const std::vector<double>& times, const TimelineScale& scale,
                                  double y, double height);

// Every block of every lane the take has, lane by lane in the layout's order.
std::vector<TimelineBlock> timelineBlocks(const PreviewModel& model, const TimelineLayout& layout);

}  // namespace brimlet
