#pragma once

#include <QUuid>

#include "model/json_coding.h"
#include "model/time_span.h"

namespace brimlet {

// A stretch in which the keystroke overlay shows.
struct KeySpan {
  QUuid id;
  double start = 0;
  double end = 0;

  bool operator==(const KeySpan&) const = default;

  JsonValue toJson() const;
  static KeySpan fromJson(const Decoder& decoder);
};

static_assert(SplittableSpan<KeySpan>);

}  // namespace brimlet
