#include "editor/preview_work_pool.h"

#include <algorithm>

#include "base/lasting_pool.h"
#include "platform/cpu_count.h"

namespace brimlet {

QThreadPool& previewWorkPool() {
  static QThreadPool& pool = makeLastingPool(std::max(2, platform::usableCpuCount()));
  return pool;
}

}  // namespace brimlet
