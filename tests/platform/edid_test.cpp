#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/x11/edid.h"

namespace brimlet::platform::x11 {
namespace {

std::array<std::uint8_t, 128> edidWith(int slot, std::uint8_t tag, const char* text) {
  std::array<std::uint8_t, 128> edid{};
  // A detailed timing (non-zero pixel clock) in every slot first.
  for (int s = 0; s < 4; ++s) edid[54 + 18 * s] = 1;
  std::uint8_t* descriptor = edid.data() + 54 + 18 * slot;
  std::memset(descriptor, 0, 18);
  descriptor[3] = tag;
  std::memset(descriptor + 5, ' ', 13);
  std::memcpy(descriptor + 5, text, std::strlen(text));
  return edid;
}

TEST(Edid, ReadsTheMonitorNameDescriptorWhereverItIs) {
  EXPECT_EQ(monitorNameFromEdid(edidWith(3, 0xFC, "DELL U2720Q\n")), "DELL U2720Q");
  EXPECT_EQ(monitorNameFromEdid(edidWith(1, 0xFC, "LG TV")), "LG TV");
  EXPECT_EQ(monitorNameFromEdid(edidWith(2, 0xFF, "SERIAL123\n")), std::nullopt);
  EXPECT_EQ(monitorNameFromEdid(edidWith(0, 0xFC, "\n")), std::nullopt);
  const auto whole = edidWith(3, 0xFC, "CUT");
  EXPECT_EQ(monitorNameFromEdid(std::span(whole).first(100)), std::nullopt) << "too short";
}

}  // namespace
}  // namespace brimlet::platform::x11
