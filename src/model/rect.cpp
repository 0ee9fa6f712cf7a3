#include "model/rect.h"

namespace brimlet {

JsonValue Rect::toJson() const {
  return JsonValue::object({{"x", x}, {"y", y}, {"width", width}, {"height", height}});
}

Rect Rect::fromJson(const Decoder& decoder) {
  return {decoder.required<double>("x"), decoder.required<double>("y"),
          decoder.required<double>("width"), decoder.required<double>("height")};
}

}  // namespace brimlet
