#pragma once

namespace brimlet {

// The CPUs this process may run on: the ones its affinity mask allows
// (taskset, a container's cpuset), at least 1. Counted once, on first call,
// and the same ever after; every thread count of the program derives from
// it. Thread-safe.
int usableCpuCount();

}  // namespace brimlet
