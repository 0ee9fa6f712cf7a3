#include "export/composition_time_map.h"

#include <algorithm>

namespace brimlet {

void applyToComposition(const TimeMap& map, media::Composition& composition, double rangeStart,
                        double rangeEnd) {
  const std::vector<TimeMap::Section>& sections = map.sections();
  for (auto section = sections.rbegin(); section != sections.rend(); ++section) {
    const double a = std::max(section->start, rangeStart) - rangeStart;
    const double b = std::min(rangeEnd, section->end) - rangeStart;
    if (b <= a) continue;
    const std::int64_t start = media::ticksFromSeconds(a);
    const media::TickRange range{start, media::ticksFromSeconds(b) - start};
    if (section->speed > 0) {
      composition.scaleTimeRange(range, media::ticksFromSeconds((b - a) / section->speed));
    } else {
      composition.removeTimeRange(range);
    }
  }
}

}  // namespace brimlet
