#pragma once

#include <variant>

#include "render/engine/image.h"
#include "render/engine/yuv_image.h"

namespace brimlet {

// The screen picture a frame is composed from: RGBA, or Y'CbCr as the decoder gave it, which
// the compositor resamples straight to its size on the output. A null picture (either kind)
// leaves only the background.
using ScreenPicture = std::variant<engine::Image, engine::YuvImage>;

inline bool isNull(const ScreenPicture& picture) {
  return std::visit([](const auto& p) { return p.isNull(); }, picture);
}

inline QSize sizeOf(const ScreenPicture& picture) {
  return std::visit([](const auto& p) { return p.size(); }, picture);
}

}  // namespace brimlet
