#include "media/media_log.h"

#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace brimlet::media {

void quietMediaLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

}  // namespace brimlet::media
