#pragma once

#include <optional>
#include <string_view>

#include "media/asset_writer.h"
#include "render/render_settings.h"

namespace brimlet {

// The encoder's H.264 level for a render's profile level name: none (the
// encoder's own choice) for "H264_High_AutoLevel" and any name it does not
// know, 40 for "H264_High_4_0".
std::optional<int> h264LevelFor(std::string_view profileLevel);

// The video input of an export's MP4: H.264 High at the render's size, bit
// rate, level and frame rate (also the track's timescale, so that frame i
// is stamped i / fps exactly), tagged BT.709, not in real time.
media::VideoInputSettings mp4VideoSettings(const RenderSettings& settings);

}  // namespace brimlet
