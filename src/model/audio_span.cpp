#include "model/audio_span.h"

namespace brimlet {

JsonValue AudioSpan::toJson() const {
  JsonValue out = encodeSpanBase(id, start, end);
  putOptional(out, "volume", volume);
  return out;
}

AudioSpan AudioSpan::fromJson(const Decoder& decoder) {
  AudioSpan span;
  decodeSpanBase(decoder, span);
  span.volume = decoder.optional<double>("volume");
  return span;
}

}  // namespace brimlet
