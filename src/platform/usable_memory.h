#pragma once

#include <cstdint>

namespace brimlet::platform {

// The memory this process may use, in bytes: the machine's physical memory,
// or the limit of its control group (a container, a systemd slice) when that
// is lower. Read once, on first call. Thread-safe.
std::uint64_t usableMemoryBytes();

// Makes the allocator hand blocks of 4 MB and more (pictures, frames, planes)
// straight back to the system when they are freed. By default it keeps them
// in its arenas for reuse and raises that size as it goes; with the dozens of
// threads of exports running side by side, what it keeps ends up spread over
// many arenas, and the program holds gigabytes it no longer uses. For the
// program's start, before any other thread runs.
void returnLargeBlocksAtOnce();

}  // namespace brimlet::platform
