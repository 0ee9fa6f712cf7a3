#include "model/zoom_segment.h"

namespace brimlet {

JsonValue ZoomSegment::toJson() const {
  JsonValue out = encodeSpanBase(id, start, end);
  out["focus"] = focus.toJson();
  out["followsCursor"] = followsCursor;
  putOptional(out, "amount", amount);
  return out;
}

ZoomSegment ZoomSegment::fromJson(const Decoder& decoder) {
  ZoomSegment segment;
  decodeSpanBase(decoder, segment);
  segment.focus = decoder.required<Point>("focus");
  segment.followsCursor = decoder.optional<bool>("followsCursor").value_or(true);
  segment.amount = decoder.optional<double>("amount");
  return segment;
}

}  // namespace brimlet
