#pragma once

#include <QString>

namespace brimlet {

// A clock text of whole seconds: "m:ss" below an hour, else "h:mm:ss" with
// unbounded hours. Fractions are dropped (59.9 s is "0:59") and negative
// values read as 0. NaN and infinities read as 0 too.
QString formatElapsedTime(double seconds);

}  // namespace brimlet
