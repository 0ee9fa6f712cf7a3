#include "platform/host_clock.h"

#include <time.h>

namespace brimlet::platform {

double hostTimeSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace brimlet::platform
