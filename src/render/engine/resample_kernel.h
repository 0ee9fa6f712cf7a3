#pragma once

// The separable resampling shared by the engine's resamplers (RGBA pictures and Y'CbCr planes):
// the filter weights of one axis and the vertical pass over rows of bytes. Internal to the
// engine.

#include <cstdint>
#include <memory>
#include <vector>

#include "render/engine/image.h"
#include "render/engine/resample.h"

namespace brimlet::engine::detail {

// Filter weights are fixed point with 14 fraction bits. The vertical pass keeps 6 fraction bits
// in its 16-bit intermediate, so that the horizontal pass rounds only once.
constexpr int kCoefBits = 14;
constexpr int kInterBits = 6;
constexpr int kVerticalShift = kCoefBits - kInterBits;
constexpr int kHorizontalShift = kCoefBits + kInterBits;

// The weights of one axis: for each target index in [targetBegin, targetEnd), `taps` source
// indices from `start` on, with their weights as pairs of 16-bit values (the odd last one paired
// with 0), ready for multiply-add instructions.
struct Kernel {
  int taps = 0;
  int pairs = 0;
  int sourceBegin = 0, sourceEnd = 0;  // the source indices any target index reads
  std::vector<int> start;
  std::vector<std::uint8_t> empty;    // 1 when every weight of the target index is 0
  std::vector<std::int32_t> coefs;    // taps per target index, for the scalar loops
  std::vector<std::uint32_t> packed;  // pairs per target index
  // The weights again, `wideTaps` per target index with zeros after the last, for loops that
  // take all taps of one channel at once: the taps rounded up to 2, 4, 8 or a multiple of 16.
  int wideTaps = 0;
  std::vector<std::int16_t> wide;
};

struct KernelKey {
  int sourceLength, targetBegin, targetEnd;
  double scale, offset;
  Filter filter;
  Edge edge;
  friend bool operator==(const KernelKey&, const KernelKey&) = default;
};

// The weights of a mapping, computed once and kept in a small cache shared by all threads.
std::shared_ptr<const Kernel> kernelFor(const KernelKey& key);

// One target row from `taps` source rows: the vertical pass over `values` bytes into the 16-bit
// intermediate, with 6 fraction bits.
void verticalPass(const std::uint8_t* const* rows, const std::int32_t* coefs,
                  const std::uint32_t* packed, int taps, int values, std::int16_t* out);

}  // namespace brimlet::engine::detail
