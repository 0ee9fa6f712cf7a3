#include "render/camera_path.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "render/recording_checks.h"

namespace brimlet {
namespace {

constexpr int kSubsteps = 4;
constexpr double kMinimumAmount = 1.25;
constexpr double kMaximumAmount = 3;

// One axis of the view limited to the source: half-size h, allowance a beyond
// each edge, source length L. A view larger than the source is centred.
double clampAxis(double value, double h, double a, double length) {
  const double lower = h - a;
  const double upper = length - h + a;
  // A pointer that is no number (events far beyond any screen) leaves the view in the middle:
  // std::clamp would hand the NaN on to every later sample.
  if (lower > upper || std::isnan(value)) return (lower + upper) / 2;
  return std::clamp(value, lower, upper);
}

double deadZoneAxis(double target, double cursor, double h, double fraction) {
  const double z = h * fraction;
  const double d = cursor - target;
  if (d > z) return target + (d - z);
  if (d < -z) return target + (d + z);
  return target;
}

struct Spring {
  double value = 0;
  double velocity = 0;

  void step(double target, double omega, double dt) {
    velocity += (omega * omega * (target - value) - 2 * omega * velocity) * dt;
    value += velocity * dt;
  }
};

// The first block in list order that contains each of a rising series of
// times: blocks enter by start and leave once their end has passed; the
// smallest list position among those entered and not yet left wins.
class ActiveBlockFinder {
 public:
  explicit ActiveBlockFinder(const std::vector<ZoomSegment>& blocks) : blocks_(blocks) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      if (!std::isnan(blocks[i].start) && !std::isnan(blocks[i].end)) byStart_.push_back(i);
    }
    std::stable_sort(byStart_.begin(), byStart_.end(), [&](std::size_t a, std::size_t b) {
      return blocks[a].start < blocks[b].start;
    });
  }

  // Times must not decrease from one call to the next.
  std::optional<std::size_t> at(double t) {
    while (next_ < byStart_.size() && blocks_[byStart_[next_]].start <= t) {
      entered_.insert(byStart_[next_]);
      ++next_;
    }
    while (!entered_.empty()) {
      const std::size_t first = *entered_.begin();
      if (t < blocks_[first].end) return first;
      // Its end has passed, and times only grow.
      entered_.erase(entered_.begin());
    }
    return std::nullopt;
  }

 private:
  const std::vector<ZoomSegment>& blocks_;
  std::vector<std::size_t> byStart_;
  std::size_t next_ = 0;
  std::set<std::size_t> entered_;
};

// Whether the left button is held at each of a rising series of times. The
// presses are in time order and do not overlap.
class PressFinder {
 public:
  explicit PressFinder(const std::vector<EventTimeline::Press>& presses) : presses_(presses) {}

  bool at(double t) {
    while (next_ < presses_.size() && presses_[next_].up <= t) ++next_;
    return next_ < presses_.size() && presses_[next_].down <= t;
  }

 private:
  const std::vector<EventTimeline::Press>& presses_;
  std::size_t next_ = 0;
};

}  // namespace

CameraPath::CameraPath(const EventTimeline& timeline, const std::vector<ZoomSegment>& segments,
                       int rate, const FrameLayout& layout, const Parameters& parameters,
                       double duration, double defaultZoom)
    : frameRate(rate) {
  checkRenderDuration(duration, "the take's duration");
  if (rate < 1 || rate > kMaximumFrameRate) {
    throw InvalidRecordingError("the frame rate must be 1 to " + std::to_string(kMaximumFrameRate) +
                                ", not " + std::to_string(rate));
  }
  const auto frameCount =
      std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(duration * rate)));
  const double dt = 1.0 / (kSubsteps * rate);

  const double sourceWidth = timeline.sourceSize.width();
  const double sourceHeight = timeline.sourceSize.height();
  const double visibleWidth = layout.visibleSize.width();
  const double visibleHeight = layout.visibleSize.height();
  const double mx = sourceWidth > visibleWidth ? layout.margin : 0;
  const double my = sourceHeight > visibleHeight ? layout.margin : 0;

  const QPointF start = timeline.cursorPoint(0);
  Spring centerX{clampAxis(start.x(), visibleWidth / 2, mx, sourceWidth)};
  Spring centerY{clampAxis(start.y(), visibleHeight / 2, my, sourceHeight)};
  QPointF target(centerX.value, centerY.value);
  Spring scale{1};
  Spring cursorX{start.x()};
  Spring cursorY{start.y()};
  Spring press{0};

  ActiveBlockFinder activeBlock(segments);
  PressFinder pressed(timeline.presses);
  std::optional<std::size_t> previousBlock;

  samples.reserve(frameCount);
  for (std::size_t i = 0; i < frameCount; ++i) {
    for (int j = 0; j < kSubsteps; ++j) {
      const double t = static_cast<double>(i) / rate + j * dt;
      const QPointF cursor = timeline.cursorPoint(t);
      const std::optional<std::size_t> active = activeBlock.at(t);

      double zoom = 1;
      double hx = visibleWidth / 2;
      double hy = visibleHeight / 2;
      double ax = mx;
      double ay = my;
      bool followsCursor = true;
      if (active) {
        const ZoomSegment& block = segments[*active];
        if (previousBlock != active) target = QPointF(block.focus.x, block.focus.y);
        zoom =
            block.amount ? std::clamp(*block.amount, kMinimumAmount, kMaximumAmount) : defaultZoom;
        hx = visibleWidth / (2 * zoom);
        hy = visibleHeight / (2 * zoom);
        ax = 0;
        ay = 0;
        followsCursor = block.followsCursor;
      }
      previousBlock = active;

      if (followsCursor) {
        target.setX(deadZoneAxis(target.x(), cursor.x(), hx, parameters.deadZone));
        target.setY(deadZoneAxis(target.y(), cursor.y(), hy, parameters.deadZone));
      }
      target.setX(clampAxis(target.x(), hx, ax, sourceWidth));
      target.setY(clampAxis(target.y(), hy, ay, sourceHeight));

      scale.step(zoom, parameters.zoomFrequency, dt);
      centerX.step(target.x(), parameters.panFrequency, dt);
      centerY.step(target.y(), parameters.panFrequency, dt);
      cursorX.step(cursor.x(), parameters.cursorFrequency, dt);
      cursorY.step(cursor.y(), parameters.cursorFrequency, dt);
      press.step(pressed.at(t) ? 1 : 0, parameters.pressFrequency, dt);
    }
    samples.push_back({QPointF(centerX.value, centerY.value), scale.value,
                       QPointF(cursorX.value, cursorY.value), press.value});
  }
}

CameraSample CameraPath::sample(double t) const {
  const double index = std::round(frameRate * t);
  if (!(index > 0)) return samples.front();
  if (index >= static_cast<double>(samples.size() - 1)) return samples.back();
  return samples[static_cast<std::size_t>(index)];
}

}  // namespace brimlet
