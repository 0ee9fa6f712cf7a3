#include "media/h264_slices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace brimlet::media {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An avcC record whose lengths take `lengthSize` bytes.
Bytes avcC(int lengthSize) {
  return {1, 100, 0, 40, static_cast<std::uint8_t>(0xfc | (lengthSize - 1)), 0xe1, 0};
}

// A NAL unit of `type` with `body` bytes after its header, behind its length.
void append(Bytes& packet, int lengthSize, unsigned type, std::size_t body) {
  const std::size_t length = body + 1;
  for (int i = lengthSize - 1; i >= 0; --i) packet.push_back((length >> (8 * i)) & 0xff);
  packet.push_back(static_cast<std::uint8_t>(0x60 | type));
  packet.insert(packet.end(), body, 0x88);
}

TEST(H264SliceCountTest, CountsTheSlicesOfAPicture) {
  struct Case {
    const char* name;
    int lengthSize;
    std::vector<unsigned> types;
    int slices;
  };
  const std::vector<Case> cases{
      // Access unit delimiter, SEI, then the slices of a keyframe.
      {"keyframe of four slices", 4, {9, 6, 5, 5, 5, 5}, 4},
      {"picture of one slice", 4, {1}, 1},
      {"two-byte lengths", 2, {1, 1, 1}, 3},
      {"one-byte lengths", 1, {7, 8, 5, 5}, 2},
      {"no slice at all", 4, {6, 12}, 0},
  };
  for (const Case& c : cases) {
    Bytes packet;
    for (unsigned type : c.types) append(packet, c.lengthSize, type, 20);
    EXPECT_EQ(h264SliceCount(avcC(c.lengthSize), packet), c.slices) << c.name;
  }
}

TEST(H264SliceCountTest, ADamagedPacketIsCountedOnlyAsFarAsItHolds) {
  Bytes packet;
  append(packet, 4, 5, 20);
  append(packet, 4, 5, 20);
  // A third unit claiming far more bytes than follow.
  packet.insert(packet.end(), {0x7f, 0xff, 0xff, 0xff, 0x65, 0x88});
  EXPECT_EQ(h264SliceCount(avcC(4), packet), 2);
  // Cut inside the second unit's length, and a zero length.
  Bytes cut(packet.begin(), packet.begin() + 27);
  EXPECT_EQ(h264SliceCount(avcC(4), cut), 1);
  Bytes zero{0, 0, 0, 0, 0x65};
  EXPECT_EQ(h264SliceCount(avcC(4), zero), 0);
  EXPECT_EQ(h264SliceCount(avcC(4), {}), 0);
}

TEST(H264SliceCountTest, OtherFormsAreNotGuessedAt) {
  Bytes startCodes{0, 0, 0, 1, 0x65, 0x88, 0, 0, 1, 0x65, 0x88};
  // Start codes in place of a record, a record cut short, three-byte lengths.
  EXPECT_EQ(h264SliceCount(Bytes{0, 0, 0, 1, 0x67, 0x64, 0}, startCodes), std::nullopt);
  EXPECT_EQ(h264SliceCount(Bytes{1, 100, 0}, startCodes), std::nullopt);
  EXPECT_EQ(h264SliceCount(avcC(3), startCodes), std::nullopt);
}

}  // namespace
}  // namespace brimlet::media
