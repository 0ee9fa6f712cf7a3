#pragma once

#include <QUuid>
#include <optional>

#include "model/json_coding.h"
#include "model/time_span.h"
#include "model/webcam_style.h"

namespace brimlet {

// A stretch in which the webcam bubble shows. Each absent override takes the
// edit's shared webcam look.
struct WebcamSpan {
  QUuid id;
  double start = 0;
  double end = 0;
  std::optional<WebcamStyle::Shape> shape;
  std::optional<WebcamStyle::Corner> corner;
  std::optional<double> size;
  std::optional<double> cornerRadius;

  bool operator==(const WebcamSpan&) const = default;

  JsonValue toJson() const;
  static WebcamSpan fromJson(const Decoder& decoder);
};

static_assert(SplittableSpan<WebcamSpan>);

}  // namespace brimlet
