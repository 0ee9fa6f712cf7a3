#pragma once

// The vector instructions the engine's inner loops use where the target has them; each loop has
// a plain version with the same integer results for other targets and for the ends of rows.
#if defined(__SSE2__)
#include <emmintrin.h>
#define BRIMLET_ENGINE_SSE2 1
#else
#define BRIMLET_ENGINE_SSE2 0
#endif
