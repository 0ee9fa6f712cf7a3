#pragma once

// Checks of the numbers a render takes from meta.json before any of them
// divides, sizes a buffer or is cast: the files are outside input, and a
// damaged one must fail with a message, not with a crash.

#include <stdexcept>
#include <string>

namespace brimlet {

struct RecordingMeta;

// A take whose meta.json cannot be rendered; the message names the field.
class InvalidRecordingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The longest take a render accepts: a day, far beyond any recording, yet
// small enough that the per-frame camera samples fit in memory.
inline constexpr double kMaximumRenderDuration = 24 * 60 * 60;
// The highest output frame rate a render accepts; with the longest duration it
// bounds the camera path's samples.
inline constexpr int kMaximumFrameRate = 240;
// The widest or tallest screen video a render accepts, in pixels.
inline constexpr double kMaximumVideoSide = 65536;

// Throws InvalidRecordingError unless the video size is positive (and at most
// kMaximumVideoSide), the capture rectangle has a positive finite size,
// pointPixelScale is positive and finite, and duration is finite, not negative
// and at most kMaximumRenderDuration.
void checkRenderableMeta(const RecordingMeta& meta);

// Throws InvalidRecordingError unless `seconds` is finite, not negative and at
// most kMaximumRenderDuration; `what` names the value in the message.
void checkRenderDuration(double seconds, const std::string& what);

}  // namespace brimlet
