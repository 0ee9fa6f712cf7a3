#include "editor-ui/timecode.h"

#include <cmath>
#include <cstdint>

namespace brimlet {

QString formatTimecode(double seconds) {
  // A time reached by adding tenths (0.1 + 0.1 + ... = 0.7999999999999999) lies a hair below the
  // tenth it stands for; the small lift keeps it there without rounding 0.99 up to 1.0.
  const double tenthsTotal =
      std::isfinite(seconds) && seconds > 0 ? std::floor(seconds * 10 + 1e-9) : 0;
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
