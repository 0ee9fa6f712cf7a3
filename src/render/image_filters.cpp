#include "render/image_filters.h"

#include "render/engine/composite.h"
#include "render/engine/resample.h"

namespace brimlet {

engine::Image lanczosDownscale(const engine::Image& image, double factor) {
  if (!(factor < 0.98)) return image;
  engine::Image scaled = engine::lanczosScale(image, factor);
  if (scaled.isNull()) return image;
  return scaled;
}

engine::Image applyOpacity(const engine::Image& image, double opacity) {
  return engine::faded(image, opacity);
}

}  // namespace brimlet
