#include "export/export_pipeline.h"

#include <algorithm>

#include "platform/cpu_count.h"

namespace brimlet {

ExportPipelineShape ExportPipelineShape::forThisMachine() {
  const int cores = platform::usableCpuCount();
  ExportPipelineShape shape;
  shape.composeWorkers = std::max(1, cores / 2);
  return shape;
}

}  // namespace brimlet
