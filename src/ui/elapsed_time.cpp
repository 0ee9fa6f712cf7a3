#include "ui/elapsed_time.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace brimlet {

QString formatElapsedTime(double seconds) {
  // Far beyond any take; keeps the conversion to an integer defined.
  constexpr double limit = 1e15;
  const double whole = std::isfinite(seconds) ? std::trunc(seconds) : 0;
  const std::int64_t s = whole > 0 ? static_cast<std::int64_t>(std::fmin(whole, limit)) : 0;
  char text[48];
  if (s < 3600) {
    std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(s / 60), static_cast<int>(s % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02d:%02d", static_cast<long long>(s / 3600),
                  static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
  }
  return QString::fromLatin1(text);
}

}  // namespace brimlet
