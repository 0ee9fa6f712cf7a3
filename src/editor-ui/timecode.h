#pragma once

#include <QString>

namespace brimlet {

// The editor's time text: minutes, two-digit seconds and tenths rounded down ("1:15.3"); there
// is no hour field (an hour reads "60:00.0"). Negative and non-finite times read as 0.
QString formatTimecode(double seconds);

}  // namespace brimlet
