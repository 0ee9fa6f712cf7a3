#include "render/recording_checks.h"

#include <charconv>
#include <cmath>

#include "model/recording_meta.h"

namespace brimlet {
namespace {

std::string number(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

[[noreturn]] void reject(const std::string& field, const std::string& rule, double value) {
  throw InvalidRecordingError("meta.json: " + field + " must be " + rule + ", not " +
                              number(value));
}

void requirePositive(const std::string& field, double value, double maximum) {
  if (!(value > 0) || !std::isfinite(value)) reject(field, "positive", value);
  if (value > maximum) reject(field, "at most " + number(maximum), value);
}

}  // namespace

void checkRenderDuration(double seconds, const std::string& what) {
  if (!std::isfinite(seconds) || seconds < 0) {
    throw InvalidRecordingError(what + " must be a length of time, not " + number(seconds));
  }
  if (seconds > kMaximumRenderDuration) {
    throw InvalidRecordingError(what + " must be at most " + number(kMaximumRenderDuration) +
                                " seconds, not " + number(seconds));
  }
}

void checkRenderableMeta(const RecordingMeta& meta) {
  requirePositive("videoWidth", static_cast<double>(meta.videoWidth), kMaximumVideoSide);
  requirePositive("videoHeight", static_cast<double>(meta.videoHeight), kMaximumVideoSide);
  const double huge = 1e12;
  requirePositive("captureRect.width", meta.captureRect.width, huge);
  requirePositive("captureRect.height", meta.captureRect.height, huge);
  if (!std::isfinite(meta.captureRect.x)) reject("captureRect.x", "finite", meta.captureRect.x);
  if (!std::isfinite(meta.captureRect.y)) reject("captureRect.y", "finite", meta.captureRect.y);
  requirePositive("pointPixelScale", meta.pointPixelScale, huge);
  checkRenderDuration(meta.duration, "meta.json: duration");
}

}  // namespace brimlet
