#include "model/speed_span.h"

namespace brimlet {

JsonValue SpeedSpan::toJson() const {
  JsonValue out = encodeSpanBase(id, start, end);
  out["speed"] = speed;
  putOptional(out, "mutesSound", mutesSound);
  return out;
}

SpeedSpan SpeedSpan::fromJson(const Decoder& decoder) {
  SpeedSpan span;
  decodeSpanBase(decoder, span);
  span.speed = decoder.optional<double>("speed").value_or(0);
  span.mutesSound = decoder.optional<bool>("mutesSound");
  return span;
}

}  // namespace brimlet
