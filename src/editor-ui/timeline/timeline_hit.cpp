#include "editor-ui/timeline/timeline_hit.h"

namespace brimlet {

namespace {

bool inside(const QRectF& rect, QPointF point) {
  return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() &&
         point.y() < rect.bottom();
}

}  // namespace

TimelineHit hitTest(const TimelineScene& scene, QPointF point) {
  const TimelineLayout& layout = scene.layout;
  const std::vector<TimelineBlock>& blocks = scene.blocks;
  const TrimGeometry& trim = scene.trim;
  using Kind = TimelineHit::Kind;
  using RowKind = TimelineLayout::Row::Kind;
  if (point.x() < TimelineLayout::headerWidth()) {
    for (const TimelineLayout::Row& row : layout.rows) {
      if (point.y() < row.y || point.y() >= row.y + row.height) continue;
      if (row.kind == RowKind::strip) return {Kind::pictureHeader};
      if (row.kind == RowKind::lane) return {Kind::header, row.lane};
    }
    return {};
  }
  const QPointF at(point.x() - TimelineLayout::lanesX(), point.y());
  if (at.x() < 0 || at.x() >= layout.scale.width) return {};
  for (const TimelineLayout::Row& row : layout.rows) {
    if (at.y() < row.y || at.y() >= row.y + row.height) continue;
    switch (row.kind) {
      case RowKind::ruler:
        return {Kind::ruler};
      case RowKind::strip:
        if (inside(trim.endHandle, at)) return {Kind::trimEnd};
        if (inside(trim.startHandle, at)) return {Kind::trimStart};
        if (inside(trim.leftShade, at) || inside(trim.rightShade, at)) return {Kind::shade};
        return {Kind::strip};
      case RowKind::lane:
        // Later blocks lie above earlier ones.
        for (std::size_t i = blocks.size(); i-- > 0;) {
          const TimelineBlock& block = blocks[i];
          if (!(block.lane == row.lane) || !inside(block.rect, at)) continue;
          const QRectF& rect = block.rect;
          // The end handle is laid over the block after the start handle.
          if (at.x() >= rect.right() - block.handleWidth) return {Kind::blockEnd, row.lane, i};
          if (at.x() < rect.left() + block.handleWidth) return {Kind::blockStart, row.lane, i};
          return {Kind::blockBody, row.lane, i};
        }
        return {Kind::lane, row.lane};
    }
  }
  return {};
}

}  // namespace brimlet
