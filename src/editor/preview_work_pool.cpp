#include "editor/preview_work_pool.h"

#include <algorithm>

#include "platform/cpu_count.h"

namespace brimlet {

QThreadPool& previewWorkPool() {
  static QThreadPool* const pool = [] {
    auto* made = new QThreadPool;
    made->setMaxThreadCount(std::max(2, platform::usableCpuCount()));
    return made;
  }();
  return *pool;
}

}  // namespace brimlet
