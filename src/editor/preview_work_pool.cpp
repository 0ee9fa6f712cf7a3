#include "editor/preview_work_pool.h"

#include <algorithm>

#include "platform/cpu_count.h"
#include "platform/lasting_pool.h"

namespace brimlet {

QThreadPool& previewWorkPool() {
  static QThreadPool& pool = platform::makeLastingPool(std::max(2, platform::usableCpuCount()));
  return pool;
}

}  // namespace brimlet
