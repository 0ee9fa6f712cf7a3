#include "editor/lane_rules.h"

#include <gtest/gtest.h>

#include "model/key_span.h"

namespace brimlet {
namespace {

std::vector<KeySpan> blocks(std::initializer_list<std::pair<double, double>> ranges) {
  std::vector<KeySpan> spans;
  for (const auto& [start, end] : ranges) spans.push_back(makeSpan<KeySpan>(start, end));
  return spans;
}

TEST(LaneRulesTest, NewBlocksFitBetweenTheirNeighbours) {
  struct Case {
    std::vector<KeySpan> spans;
    double t;
    std::optional<NewBlockRange> expected;
  };
  const std::vector<Case> cases = {
      {blocks({{11, 20}}), 10, NewBlockRange{0, 11}},
      {blocks({{10.4, 20}}), 10, std::nullopt},
      {blocks({{2, 5}}), 10, NewBlockRange{1, 12}},
      {{}, 59, NewBlockRange{0, 60}},
      {{}, 59.6, std::nullopt},
      // Exactly on a block's end is outside it; on its start, inside.
      {blocks({{5, 8}, {12, 20}}), 8, NewBlockRange{1, 10}},
      {blocks({{5, 8}}), 5, std::nullopt},
      {{}, -1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(newBlockRange(c.spans, c.t, 60), c.expected) << c.t;
  }
}

TEST(LaneRulesTest, InsertingKeepsTheOrderAndSplittingKeepsBothMargins) {
  std::vector<KeySpan> spans = blocks({{2, 10}, {20, 30}});
  const std::optional<QUuid> added = insertSpanAt(spans, 12, 60);
  ASSERT_TRUE(added);
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[1].id, *added);
  EXPECT_EQ(spans[1].end, 14);

  std::vector<KeySpan> one = blocks({{2, 10}});
  EXPECT_FALSE(hasSplittableSpan(one, 2.4));
  EXPECT_FALSE(hasSplittableSpan(one, 9.6));
  EXPECT_TRUE(hasSplittableSpan(one, 2.5));
  EXPECT_FALSE(hasSplittableSpan(blocks({{0, 5}, {5, 10}}), 5));
  const QUuid first = one[0].id;
  const std::optional<QUuid> second = splitSpanAt(one, 2.5);
  ASSERT_TRUE(second);
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[0].id, first);
  EXPECT_EQ(one[0].end, 2.5);
  EXPECT_EQ(one[1].id, *second);
  EXPECT_EQ(one[1].start, 2.5);
  EXPECT_EQ(one[1].end, 10);
}

}  // namespace
}  // namespace brimlet
