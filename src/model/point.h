#pragma once

#include "model/json_coding.h"

namespace brimlet {

// A point in a plane; which plane (source pixels, screen points) is the
// holder's to say. Stored as a JSON array of exactly two numbers, x first.
struct Point {
  double x = 0;
  double y = 0;

  bool operator==(const Point&) const = default;

  JsonValue toJson() const;
  static Point fromJson(const Decoder& decoder);
};

}  // namespace brimlet
