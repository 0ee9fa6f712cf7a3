#include "platform/x11/edid.h"

namespace brimlet::platform::x11 {

std::optional<std::string> monitorNameFromEdid(std::span<const std::uint8_t> edid) {
  // Four 18-byte descriptors from byte 54 of the 128-byte base block; one
  // that is not a timing starts with three zeros and then its tag.
  for (std::size_t offset = 54; offset + 18 <= edid.size() && offset < 126; offset += 18) {
    const std::span<const std::uint8_t> descriptor = edid.subspan(offset, 18);
    if (descriptor[0] != 0 || descriptor[1] != 0 || descriptor[2] != 0 || descriptor[3] != 0xFC) {
      continue;
    }
    std::string name;
    for (std::size_t i = 5; i < 18 && descriptor[i] != '\n' && descriptor[i] != 0; ++i) {
      if (descriptor[i] >= 0x20 && descriptor[i] < 0x7F) name += static_cast<char>(descriptor[i]);
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (!name.empty()) return name;
  }
  return std::nullopt;
}

}  // namespace brimlet::platform::x11
