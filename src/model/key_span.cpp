#include "model/key_span.h"

namespace brimlet {

JsonValue KeySpan::toJson() const { return encodeSpanBase(id, start, end); }

KeySpan KeySpan::fromJson(const Decoder& decoder) {
  KeySpan span;
  decodeSpanBase(decoder, span);
  return span;
}

}  // namespace brimlet
