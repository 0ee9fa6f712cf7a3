#pragma once

// The vector instructions the engine's inner loops use where the target has them; each loop has
// a plain version with the same integer results for other targets and for the ends of rows.
// SSE2 is part of every x86-64 processor; AVX2 loops are compiled beside it and chosen at run
// time, where the processor has it.
#if defined(__SSE2__)
#include <emmintrin.h>
#define BRIMLET_ENGINE_SSE2 1
#else
#define BRIMLET_ENGINE_SSE2 0
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BRIMLET_ENGINE_AVX2 1
#define BRIMLET_ENGINE_TARGET_AVX2 __attribute__((target("avx2")))

namespace brimlet::engine {
inline bool hasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
}  // namespace brimlet::engine
#else
#define BRIMLET_ENGINE_AVX2 0
#endif
