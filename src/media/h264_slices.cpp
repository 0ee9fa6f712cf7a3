#include "media/h264_slices.h"

namespace brimlet::media {

std::optional<int> h264SliceCount(std::span<const std::uint8_t> extradata,
                                  std::span<const std::uint8_t> packet) {
  // avcC: configuration version 1; profile, compatibility and level; then the size of each
  // length less one in the low two bits (lengths of 1, 2 or 4 bytes).
  if (extradata.size() < 7 || extradata[0] != 1) return std::nullopt;
  const std::size_t lengthSize = (extradata[4] & 3u) + 1;
  if (lengthSize == 3) return std::nullopt;
  int slices = 0;
  std::size_t at = 0;
  while (packet.size() - at > lengthSize) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < lengthSize; ++i) length = length << 8 | packet[at + i];
    at += lengthSize;
    if (length == 0 || length > packet.size() - at) break;
    // Coded slices of a non-IDR (1) or an IDR (5) picture.
    const unsigned type = packet[at] & 0x1fu;
    if (type == 1 || type == 5) ++slices;
    at += length;
  }
  return slices;
}

}  // namespace brimlet::media
