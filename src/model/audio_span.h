#pragma once

#include <QUuid>
#include <optional>

#include "model/json_coding.h"
#include "model/time_span.h"

namespace brimlet {

// A stretch in which one audio track plays.
struct AudioSpan {
  QUuid id;
  double start = 0;
  double end = 0;
  // 0 to 1; absent means the track's volume.
  std::optional<double> volume;

  bool operator==(const AudioSpan&) const = default;

  JsonValue toJson() const;
  static AudioSpan fromJson(const Decoder& decoder);
};

static_assert(SplittableSpan<AudioSpan>);

}  // namespace brimlet
