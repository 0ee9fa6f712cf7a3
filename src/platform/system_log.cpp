#include "platform/system_log.h"

#include <syslog.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace brimlet::platform {

void logWarning(std::string_view line) {
  static std::once_flag opened;
  std::call_once(opened, [] { ::openlog("brimlet", LOG_PID, LOG_USER); });
  std::string clean(line);
  for (char& c : clean) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  std::fprintf(stderr, "brimlet: %s\n", clean.c_str());
  ::syslog(LOG_WARNING, "%s", clean.c_str());
}

}  // namespace brimlet::platform
