#pragma once

#include <QUuid>
#include <optional>

#include "model/json_coding.h"
#include "model/time_span.h"

namespace brimlet {

// A cut or speed-up block.
struct SpeedSpan {
  QUuid id;
  double start = 0;
  double end = 0;
  // 0 or less cuts the stretch out; otherwise the playback rate, which the
  // time map limits to 1...16.
  double speed = 0;
  // Whether the sound is off while the stretch plays sped up; absent counts
  // as true.
  std::optional<bool> mutesSound;

  bool operator==(const SpeedSpan&) const = default;

  JsonValue toJson() const;
  static SpeedSpan fromJson(const Decoder& decoder);
};

static_assert(SplittableSpan<SpeedSpan>);

}  // namespace brimlet
