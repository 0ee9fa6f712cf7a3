#pragma once

#include <cstdint>

namespace brimlet::platform {

// The memory this process may use, in bytes: the machine's physical memory,
// or the limit of its control group (a container, a systemd slice) when that
// is lower. Read once, on first call. Thread-safe.
std::uint64_t usableMemoryBytes();

}  // namespace brimlet::platform
