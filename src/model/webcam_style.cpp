#include "model/webcam_style.h"

#include <string>

namespace brimlet {

WebcamStyle WebcamStyle::fromJson(const Decoder& decoder) {
  decoder.expectObject();
  WebcamStyle style;
  style.hidden = decoder.optional<bool>("hidden").value_or(style.hidden);
  style.shape = decoder.optional<Shape>("shape").value_or(style.shape);
  style.corner = decoder.optional<Corner>("corner").value_or(style.corner);
  style.size = decoder.optional<double>("size").value_or(style.size);
  style.cornerRadius = decoder.optional<double>("cornerRadius").value_or(style.cornerRadius);
  return style;
}

JsonValue WebcamStyle::toJson() const {
  JsonValue out = JsonValue::object();
  out["hidden"] = hidden;
  out["shape"] = toJsonValue(shape);
  out["corner"] = toJsonValue(corner);
  out["size"] = size;
  out["cornerRadius"] = cornerRadius;
  return out;
}

}  // namespace brimlet
