#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace brimlet::platform::x11 {

// The monitor's own name in its EDID block (the display descriptor 0xFC,
// what desktops show, say "DELL U2720Q"); none when the block has none.
std::optional<std::string> monitorNameFromEdid(std::span<const std::uint8_t> edid);

}  // namespace brimlet::platform::x11
