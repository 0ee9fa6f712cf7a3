#pragma once

#include "media/composition.h"
#include "model/time_map.h"

namespace brimlet {

// Edits `composition`, whose time 0 holds source time `rangeStart`, so that
// it plays on the output timeline: the cuts of `map` inside [rangeStart,
// rangeEnd] are removed and its sped-up sections scaled to their output
// length. Sections are applied from the last to the first, so that changing
// a later stretch never moves an earlier one. Afterwards composition time is
// output time minus the output time of rangeStart.
void applyToComposition(const TimeMap& map, media::Composition& composition, double rangeStart,
                        double rangeEnd);

}  // namespace brimlet
