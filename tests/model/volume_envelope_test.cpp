#include "model/volume_envelope.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

AudioSpan block(double start, double end, std::optional<double> volume = std::nullopt) {
  return AudioSpan{QUuid::createUuid(), start, end, volume};
}

void expectCurve(const std::vector<VolumePoint>& actual, const std::vector<VolumePoint>& expected,
                 const char* label) {
  ASSERT_EQ(actual.size(), expected.size()) << label;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].time, expected[i].time, 1e-12) << label << " point " << i;
    EXPECT_NEAR(actual[i].volume, expected[i].volume, 1e-12) << label << " point " << i;
  }
}

TEST(VolumeEnvelope, FadesAtBlockEndsAndCrossesOverAtJoints) {
  struct Case {
    const char* label;
    std::vector<AudioSpan> spans;
    double trackVolume;
    std::vector<VolumePoint> expected;
  };
  const Case cases[] = {
      {"no blocks: silent", {}, 1, {{0, 0}, {10, 0}}},
      {"one inner block", {block(2, 5)}, 1, {{0, 0}, {2, 0}, {2.05, 1}, {4.95, 1}, {5, 0}}},
      {"touching blocks of different volume",
       {block(0, 4, 0.5), block(4, 10)},
       1,
       {{0, 0.5}, {3.975, 0.5}, {4.025, 1}, {10, 1}}},
      {"unsorted blocks are sorted first",
       {block(4, 10), block(0, 4, 0.5)},
       1,
       {{0, 0.5}, {3.975, 0.5}, {4.025, 1}, {10, 1}}},
      {"touching blocks of equal volume: no joint",
       {block(0, 4, 0.7), block(4.0005, 10)},
       0.7,
       {{0, 0.7}, {10, 0.7}}},
      {"a start within a millisecond counts as the beginning",
       {block(0.0005, 2)},
       0.8,
       {{0, 0.8}, {1.95, 0.8}, {2, 0}}},
      {"block volumes and the track volume are clamped",
       {block(0, 3, 1.5), block(5, 10)},
       -2,
       {{0, 1}, {2.95, 1}, {3, 0}, {5, 0}, {5.05, 0}, {10, 0}}},
      {"times are clamped to the take", {block(-1, 12, 0.4)}, 1, {{0, 0.4}, {10, 0.4}}},
      {"a fade point that would go back in time is dropped",
       {block(1, 1.08)},
       1,
       {{0, 0}, {1, 0}, {1.05, 1}, {1.08, 0}}},
      {"a block shorter than its fade-in stays silent after it",
       {block(1, 1.02), block(5, 10, 0.5)},
       1,
       {{0, 0}, {1, 0}, {1.05, 0}, {5, 0}, {5.05, 0.5}, {10, 0.5}}},
      {"a short block after a joint fades to silence across the joint",
       {block(0, 4, 0.5), block(4, 4.01)},
       1,
       {{0, 0.5}, {3.975, 0.5}, {4.025, 0}}},
  };
  for (const Case& c : cases)
    expectCurve(volumeEnvelope(c.spans, c.trackVolume, 10), c.expected, c.label);
}

TEST(VolumeEnvelope, TimesNeverDecrease) {
  const std::vector<AudioSpan> spans = {block(1, 1.03), block(0.9, 1.01, 0.2), block(1.02, 3, 0.9),
                                        block(2.98, 9.999)};
  const std::vector<VolumePoint> curve = volumeEnvelope(spans, 1, 10);
  ASSERT_FALSE(curve.empty());
  for (std::size_t i = 1; i < curve.size(); ++i) EXPECT_LE(curve[i - 1].time, curve[i].time) << i;
  EXPECT_EQ(curve.back().time, 10);
}

}  // namespace
}  // namespace brimlet
