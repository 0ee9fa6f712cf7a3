#include "model/webcam_span.h"

namespace brimlet {

JsonValue WebcamSpan::toJson() const {
  JsonValue out = encodeSpanBase(id, start, end);
  putOptional(out, "shape", shape);
  putOptional(out, "corner", corner);
  putOptional(out, "size", size);
  putOptional(out, "cornerRadius", cornerRadius);
  return out;
}

WebcamSpan WebcamSpan::fromJson(const Decoder& decoder) {
  WebcamSpan span;
  decodeSpanBase(decoder, span);
  span.shape = decoder.optional<WebcamStyle::Shape>("shape");
  span.corner = decoder.optional<WebcamStyle::Corner>("corner");
  span.size = decoder.optional<double>("size");
  span.cornerRadius = decoder.optional<double>("cornerRadius");
  return span;
}

}  // namespace brimlet
