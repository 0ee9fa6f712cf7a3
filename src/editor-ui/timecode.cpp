#include "editor-ui/timecode.h"

#include <cmath>
#include <cstdint>

namespace brimlet {

QString formatTimecode(double seconds) {
  const double tenthsTotal = std::isfinite(seconds) && seconds > 0 ? std::floor(seconds * 10) : 0;
  const auto n = static_cast<std::int64_t>(tenthsTotal);
  const std::int64_t minutes = n / 600;
  const std::int64_t wholeSeconds = n / 10 - minutes * 60;
  const std::int64_t tenths = n % 10;
  return QStringLiteral("%1:%2.%3")
      .arg(minutes)
      .arg(wholeSeconds, 2, 10, QLatin1Char('0'))
      .arg(tenths);
}

}  // namespace brimlet
