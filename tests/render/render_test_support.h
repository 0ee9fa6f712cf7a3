#pragma once

// Small builders shared by the render tests.

#include <gtest/gtest.h>

#include <QPointF>
#include <optional>

#include "model/input_event.h"
#include "model/recording_meta.h"

namespace brimlet::testing_support {

// A display take of `width` x `height` pixels showing `capture` (in points).
inline RecordingMeta meta(std::int64_t width = 1920, std::int64_t height = 1080,
                          Rect capture = {0, 0, 1920, 1080}, double scale = 1,
                          double duration = 30) {
  RecordingMeta out;
  out.videoWidth = width;
  out.videoHeight = height;
  out.captureRect = capture;
  out.pointPixelScale = scale;
  out.duration = duration;
  return out;
}

inline InputEvent event(double t, InputEvent::Kind kind, double x, double y,
                        std::optional<std::int64_t> button = std::nullopt) {
  InputEvent out;
  out.t = t;
  out.kind = kind;
  out.x = x;
  out.y = y;
  out.button = button;
  return out;
}

inline InputEvent keyDown(double t, std::int64_t code, std::uint64_t flags = 0) {
  InputEvent out;
  out.t = t;
  out.kind = InputEvent::Kind::keyDown;
  out.keyCode = code;
  if (flags != 0) out.flags = flags;
  return out;
}

inline void expectNear(QPointF actual, QPointF expected, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.x(), expected.x(), tolerance);
  EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

}  // namespace brimlet::testing_support
