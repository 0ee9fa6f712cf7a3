#pragma once

#include <cstdint>
#include <string_view>

namespace brimlet {

// How much of the machine the runs of agent links may hold at once. Each run
// is charged cores and memory by its command; a run starts only while what
// it is charged fits beside the runs under way (one run alone always may).
struct AgentJobLimits {
  // What one run is charged.
  struct Cost {
    int cores = 1;
    std::uint64_t memoryBytes = 0;
  };

  // The memory an export is charged: its frames in flight
  // (ExportPipelineShape::bytesInFlight), its decoders, the composed frames
  // of its compose workers and the encoder's look-ahead, with room to spare.
  static constexpr std::uint64_t exportMemoryBytes = std::uint64_t{768} << 20;
  // A still is one frame read, composed and written as PNG at a time.
  static constexpr std::uint64_t frameMemoryBytes = std::uint64_t{256} << 20;

  int cores = 1;
  std::uint64_t memoryBytes = 0;

  // The usable CPUs, and half the usable memory, so that the desktop and the
  // recorder keep the rest.
  static AgentJobLimits forThisMachine();

  // An export composes on half the cores by itself (ExportPipelineShape), so
  // two of them fill the machine and more would only share the same cores
  // while each holds its memory. Any other command (a still frame, or one
  // that only writes its error) is charged one core.
  Cost costOf(std::string_view command) const;

  bool fits(int coresInUse, std::uint64_t memoryInUse, const Cost& cost) const {
    return coresInUse + cost.cores <= cores && memoryInUse + cost.memoryBytes <= memoryBytes;
  }
};

}  // namespace brimlet
