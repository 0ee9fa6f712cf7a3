#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace brimlet::media {

// How many slices the H.264 picture in `packet` is cut into, for a stream
// stored with length-prefixed NAL units (the MP4/MOV form, `extradata` its
// avcC record). No value for any other form (start codes, a damaged record).
// A length that runs past the packet ends the count there. Slices decode in
// parallel, so this tells whether slice threads can speed up a picture.
std::optional<int> h264SliceCount(std::span<const std::uint8_t> extradata,
                                  std::span<const std::uint8_t> packet);

}  // namespace brimlet::media
