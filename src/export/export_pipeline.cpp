#include "export/export_pipeline.h"

#include <algorithm>

#include "base/cpu_count.h"

namespace brimlet {

ExportPipelineShape ExportPipelineShape::forThisMachine() {
  const int cores = usableCpuCount();
  ExportPipelineShape shape;
  shape.composeWorkers = std::max(1, cores / 2);
  return shape;
}

}  // namespace brimlet
