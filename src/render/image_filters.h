#pragma once

#include "render/engine/image.h"

namespace brimlet {

// The image shrunk by `factor` with the Lanczos filter when the factor is below 0.98; otherwise,
// or when the filter gives nothing, the image itself. Never enlarges.
engine::Image lanczosDownscale(const engine::Image& image, double factor);

// The image faded: every premultiplied component times the opacity clamped to 0 to 1.
engine::Image applyOpacity(const engine::Image& image, double opacity);

}  // namespace brimlet
