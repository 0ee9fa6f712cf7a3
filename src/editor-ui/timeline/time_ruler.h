#pragma once

#include <QString>
#include <vector>

class QPainter;
class QPalette;
class QSizeF;

namespace brimlet {

// The ruler above the timeline's lanes: ticks at a step that keeps labelled ticks at least 64
// pixels apart, and a time label at each labelled tick.
struct TimeRuler {
  struct Tick {
    double t = 0;
    double x = 0;
    bool major = false;
    bool operator==(const Tick&) const = default;
  };

  // Seconds between labelled ticks: the first of 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300 and
  // 600 s that puts them 64 pixels apart, else 600; 1 when the width or duration is not positive.
  static double tickStep(double width, double duration);
  // "%d:%02d" of whole minutes and seconds, with ".5" for a half second.
  static QString tickLabel(double t);
  // Every tick up to the duration: minor ones every step / 5 from a 10 s step on, else every
  // step / 2. None when the duration is not positive.
  static std::vector<Tick> ticks(double width, double duration, double step);
  // Draws the ticks standing on the bottom edge of a canvas of `size` and their labels at its
  // top, each label kept inside the canvas's right edge.
  static void drawTicks(QPainter& painter, const QSizeF& size, double width, double duration,
                        double step, const QPalette& palette);
};

}  // namespace brimlet
