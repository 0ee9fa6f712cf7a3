#pragma once

namespace brimlet::platform {

// The host clock every recorder stamps its samples with: CLOCK_MONOTONIC in
// seconds. It never jumps with the wall clock, and the X server's own event
// times (milliseconds) count on the same clock. Any thread.
double hostTimeSeconds();

}  // namespace brimlet::platform
