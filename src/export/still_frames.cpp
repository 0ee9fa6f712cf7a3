#include "export/still_frames.h"

#include <algorithm>
#include <charconv>

namespace brimlet {

std::string stillFrameName(double time) {
  char digits[64];
  const auto [end, error] =
      std::to_chars(digits, digits + sizeof(digits), time, std::chars_format::fixed, 2);
  std::string name = "frame-";
  if (error == std::errc()) name.append(digits, end);
  return name + ".png";
}

std::vector<double> stillFrameTimes(const std::vector<double>& times, double duration) {
  std::vector<double> limited;
  limited.reserve(times.size());
  for (double t : times) {
    // Written so that -0 and NaN become +0, which prints without a sign.
    double value = t > 0 ? t : 0.0;
    if (value > duration) value = std::max(0.0, duration);
    limited.push_back(value);
  }
  std::sort(limited.begin(), limited.end());
  std::vector<double> kept;
  for (std::size_t i = 0; i < limited.size(); ++i) {
    const bool lastOfItsName =
        i + 1 == limited.size() || stillFrameName(limited[i + 1]) != stillFrameName(limited[i]);
    if (lastOfItsName) kept.push_back(limited[i]);
  }
  return kept;
}

}  // namespace brimlet
