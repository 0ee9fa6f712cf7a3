#include "editor/preview_player.h"

#include <cmath>

namespace brimlet {

media::MediaTime playerTime(double seconds, std::int32_t timescale) {
  return {static_cast<std::int64_t>(std::llround(seconds * timescale)), timescale};
}

PreviewVideoComposition PreviewVideoComposition::forSettings(const RenderSettings& settings) {
  return {settings.outputWidth,
          settings.outputHeight,
          {1, static_cast<std::int32_t>(settings.frameRate)}};
}

}  // namespace brimlet
