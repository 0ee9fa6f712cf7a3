#include "export/output_frames.h"

#include <algorithm>
#include <cmath>

namespace brimlet {

std::int64_t Exporter::OutputFrames::frameCount(const TimeMap& map, TrimRange kept, double fps) {
  const double length = map.outputLength(kept.start, kept.end);
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(fps * length)));
}

double Exporter::OutputFrames::sourceTime(const TimeMap& map, double outputStart, double fps,
                                          std::int64_t index) {
  return map.sourceTime(static_cast<double>(index) / fps + outputStart);
}

}  // namespace brimlet
