#pragma once

// Watches the main thread of a test program for stalls: a timer on the main
// thread counts its progress, and a thread of its own samples the count.
// When the count stands still longer than the limit while the main thread
// was blocked (asleep outside the event loop) or busy (using the CPU), the
// running test fails with the stall's length and the main thread's stack as
// it was at the limit, which names the stalled function. A main thread that
// was merely waiting for a CPU (a loaded machine) is not blamed.
//
// test_main starts it when BRIMLET_STALL_LIMIT_MS is set (CTest sets it for
// the programs that drive windows, see cmake). Main thread.

#include <chrono>

namespace brimlet::testing {

void startStallWatchdog(std::chrono::milliseconds limit);
// No more stalls are blamed (the tests have ended).
void stopStallWatchdog();

// While one lives, stalls are not blamed: for a test's own deliberate waits
// (a tool it runs to the end, a pool it waits for), never for the code
// under test.
class StallWatchdogPause {
 public:
  StallWatchdogPause();
  ~StallWatchdogPause();
  StallWatchdogPause(const StallWatchdogPause&) = delete;
  StallWatchdogPause& operator=(const StallWatchdogPause&) = delete;
};

}  // namespace brimlet::testing
