#pragma once

#include <string>
#include <vector>

namespace brimlet {

// "frame-%.2f.png" for a source time, printed in the C locale from the exact
// value the double holds (2.675 gives frame-2.67.png).
std::string stillFrameName(double time);

// The times to render as still frames: each limited to 0 ... duration, in
// ascending order, and one per file name: of times that print alike only
// the latest is kept, as it is the one whose picture the file would end up
// holding. A time that is not a number counts as 0.
std::vector<double> stillFrameTimes(const std::vector<double>& times, double duration);

}  // namespace brimlet
