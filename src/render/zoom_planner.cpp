#include "render/zoom_planner.h"

#include <QUuid>
#include <algorithm>
#include <cmath>

namespace brimlet {

std::vector<ZoomPlanner::Click> ZoomPlanner::findClicks(const EventTimeline& timeline,
                                                        double maxDuration, double maxTravel) {
  const double limit = maxTravel * timeline.pixelsPerPoint;
  std::vector<Click> clicks;
  bool pressing = false;
  double downTime = 0;
  QPointF downPoint;
  double farthest = 0;
  for (const InputEvent& event : timeline.events) {
    if (event.button != 0 || !event.x || !event.y) continue;
    const QPointF point(*event.x, *event.y);
    switch (event.kind) {
      case InputEvent::Kind::mouseDown:
        pressing = true;
        downTime = event.t;
        downPoint = point;
        farthest = 0;
        break;
      case InputEvent::Kind::drag:
        if (pressing) {
          farthest =
              std::max(farthest, std::hypot(point.x() - downPoint.x(), point.y() - downPoint.y()));
        }
        break;
      case InputEvent::Kind::mouseUp:
        if (!pressing) break;
        farthest =
            std::max(farthest, std::hypot(point.x() - downPoint.x(), point.y() - downPoint.y()));
        pressing = false;
        if (event.t - downTime <= maxDuration && farthest <= limit) {
          clicks.push_back({downTime, downPoint});
        }
        break;
      default:
        break;
    }
  }
  return clicks;
}

std::vector<ZoomSegment> ZoomPlanner::plan(const EventTimeline& timeline,
                                           const Parameters& parameters, double duration) {
  const std::vector<Click> clicks =
      findClicks(timeline, parameters.maxClickDuration, parameters.maxClickTravel);

  std::vector<double> activity;
  for (const InputEvent& event : timeline.events) {
    if (event.kind == InputEvent::Kind::scroll || event.kind == InputEvent::Kind::keyDown) {
      activity.push_back(event.t);
    }
  }

  std::vector<ZoomSegment> blocks;
  for (const Click& click : clicks) {
    if (!blocks.empty() && blocks.back().end + parameters.mergeGap >= click.t - parameters.lead) {
      blocks.back().end = std::max(blocks.back().end, click.t + parameters.hold);
      continue;
    }
    ZoomSegment block;
    block.id = QUuid::createUuid();
    block.start = std::max(0.0, click.t - parameters.lead);
    block.end = click.t + parameters.hold;
    block.focus = Point{click.position.x(), click.position.y()};
    block.followsCursor = true;
    blocks.push_back(block);
  }

  // Activity only extends a block while it falls inside it; the times are
  // sorted, so each block walks from its start onwards.
  for (ZoomSegment& block : blocks) {
    for (auto a = std::lower_bound(activity.begin(), activity.end(), block.start);
         a != activity.end() && *a <= block.end; ++a) {
      block.end = std::max(block.end, *a + parameters.hold);
    }
  }

  std::vector<ZoomSegment> merged;
  for (const ZoomSegment& block : blocks) {
    if (!merged.empty() && block.start <= merged.back().end + parameters.mergeGap) {
      merged.back().end = std::max(merged.back().end, block.end);
    } else {
      merged.push_back(block);
    }
  }

  for (ZoomSegment& block : merged) block.end = std::min(block.end, duration);
  return merged;
}

}  // namespace brimlet
