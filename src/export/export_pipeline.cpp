#include "export/export_pipeline.h"

#include <thread>

namespace brimlet {

ExportPipelineShape ExportPipelineShape::forThisMachine() {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  ExportPipelineShape shape;
  shape.composeWorkers = std::max(1, cores / 2);
  shape.window = shape.composeWorkers + 2;
  return shape;
}

}  // namespace brimlet
