#include "media/live_encoder_threads.h"

#include <algorithm>
#include <cstdint>

namespace brimlet::media {

int liveEncoderThreads(int cpus, int width, int height) {
  // Four threads keep up with a 1920 x 1080 picture at 60 fps; a larger
  // picture needs more of them, up to eight.
  constexpr std::int64_t kPixelsPerThread = 1920 * 1080 / 4;
  constexpr int kMostThreads = 8;
  const std::int64_t pixels = static_cast<std::int64_t>(std::max(width, 1)) *
                              static_cast<std::int64_t>(std::max(height, 1));
  const auto wanted = static_cast<int>(
      std::min<std::int64_t>((pixels + kPixelsPerThread - 1) / kPixelsPerThread, kMostThreads));
  return std::clamp(wanted, 1, std::max(cpus, 1));
}

}  // namespace brimlet::media
