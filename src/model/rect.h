#pragma once

#include "model/json_coding.h"

namespace brimlet {

// An axis-aligned rectangle; (x, y) is its top-left corner. In meta.json it is
// in global screen points.
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  bool operator==(const Rect&) const = default;

  JsonValue toJson() const;
  static Rect fromJson(const Decoder& decoder);
};

}  // namespace brimlet
