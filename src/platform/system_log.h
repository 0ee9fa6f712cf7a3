#pragma once

#include <string_view>

namespace brimlet::platform {

// Writes one line, prefixed "brimlet: ", to standard error and to the system
// log (syslog, which journald keeps) as a warning. Control characters in
// `line` become spaces, so that outside text cannot forge further lines.
// Thread-safe; never throws.
void logWarning(std::string_view line);

}  // namespace brimlet::platform
