#pragma once

#include <cstdint>

namespace brimlet::media {

// A time as value / timescale seconds, the form in which frames are stamped
// (frame i of an export is i / frameRate).
struct MediaTime {
  std::int64_t value = 0;
  std::int32_t timescale = 1;

  double seconds() const { return static_cast<double>(value) / timescale; }
  bool operator==(const MediaTime&) const = default;
};

}  // namespace brimlet::media
