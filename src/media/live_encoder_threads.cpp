#include "media/live_encoder_threads.h"

#include <algorithm>

namespace brimlet::media {

int liveEncoderThreads(int cpus) {
  constexpr int kMostThreads = 4;
  return std::clamp(cpus, 1, kMostThreads);
}

}  // namespace brimlet::media
