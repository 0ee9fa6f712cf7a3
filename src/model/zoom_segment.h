#pragma once

#include <QUuid>
#include <optional>

#include "model/json_coding.h"
#include "model/point.h"
#include "model/time_span.h"

namespace brimlet {

// A zoom block, made by the user or by the automatic zoom planner.
// `makeSpan` gives focus (0, 0); callers supply the real point.
struct ZoomSegment {
  QUuid id;
  double start = 0;
  double end = 0;
  // Where the zoom centres when the block begins, in source pixels (origin at
  // the top left, y downwards).
  Point focus;
  bool followsCursor = true;
  // This block's zoom factor; absent means the edit's zoom amount.
  std::optional<double> amount;

  bool operator==(const ZoomSegment&) const = default;

  JsonValue toJson() const;
  static ZoomSegment fromJson(const Decoder& decoder);
};

static_assert(SplittableSpan<ZoomSegment>);

}  // namespace brimlet
