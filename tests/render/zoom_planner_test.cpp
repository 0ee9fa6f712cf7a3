#include "render/zoom_planner.h"

#include <gtest/gtest.h>

#include "render_test_support.h"

namespace brimlet {
namespace {

using testing_support::event;
using testing_support::keyDown;
using testing_support::meta;
using Kind = InputEvent::Kind;

// A left click at t, released 0.1 s later at the same place.
void click(std::vector<InputEvent>& events, double t, double x = 100, double y = 200) {
  events.push_back(event(t, Kind::mouseDown, x, y, 0));
  events.push_back(event(t + 0.1, Kind::mouseUp, x, y, 0));
}

struct Span {
  double start;
  double end;
};

void expectBlocks(const std::vector<ZoomSegment>& blocks, const std::vector<Span>& expected) {
  ASSERT_EQ(blocks.size(), expected.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(blocks[i].start, expected[i].start, 1e-9);
    EXPECT_NEAR(blocks[i].end, expected[i].end, 1e-9);
  }
}

std::vector<ZoomSegment> plan(const std::vector<InputEvent>& events, double duration = 30) {
  return ZoomPlanner::plan(EventTimeline(meta(), events), {}, duration);
}

TEST(ZoomPlanner, BlocksFromClicks) {
  struct Case {
    const char* name;
    std::vector<double> clicks;
    std::vector<double> keys;
    std::vector<Span> blocks;
  };
  const Case cases[] = {
      {"one click", {5.0}, {}, {{4.65, 6.6}}},
      {"a click near the start starts at 0", {0.2}, {}, {{0, 1.8}}},
      {"clicks 2.9 s apart join", {5.0, 7.9}, {}, {{4.65, 9.5}}},
      {"clicks 3 s apart do not", {5.0, 8.0}, {}, {{4.65, 6.6}, {7.65, 9.6}}},
      {"a key-down inside extends", {5.0}, {6.0}, {{4.65, 7.6}}},
      {"a lone key-down outside does not", {5.0}, {7.0}, {{4.65, 6.6}}},
      {"key-downs keep extending", {5.0}, {6.0, 7.0}, {{4.65, 8.6}}},
      {"activity before the block does not count", {5.0}, {4.0}, {{4.65, 6.6}}},
      {"an extended block swallows the next", {5.0, 10.0}, {6.5, 8.0}, {{4.65, 11.6}}},
      {"the end is clamped to the take", {29.5}, {}, {{29.15, 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<InputEvent> events;
    for (double t : c.clicks) click(events, t, 100 + t, 200);
    for (double t : c.keys) events.push_back(keyDown(t, 0));
    const std::vector<ZoomSegment> blocks = plan(events);
    expectBlocks(blocks, c.blocks);
    if (blocks.empty()) continue;
    // Every block keeps its first click's focus and follows the cursor with
    // the default amount.
    EXPECT_EQ(blocks[0].focus, (Point{100 + c.clicks[0], 200}));
    EXPECT_TRUE(blocks[0].followsCursor);
    EXPECT_EQ(blocks[0].amount, std::nullopt);
  }
}

TEST(ZoomPlanner, ActivityAloneMakesNoBlocks) {
  std::vector<InputEvent> events;
  for (int i = 0; i < 50; ++i) {
    events.push_back(keyDown(i * 0.2, 0));
    events.push_back(event(i * 0.2 + 0.1, Kind::scroll, 10, 10));
  }
  EXPECT_TRUE(plan(events).empty());
  EXPECT_TRUE(plan({}).empty());
}

TEST(ZoomPlanner, ScrollsExtendLikeKeys) {
  std::vector<InputEvent> events;
  click(events, 5.0);
  events.push_back(event(6.5, Kind::scroll, 0, 0));
  expectBlocks(plan(events), {{4.65, 8.1}});
}

TEST(ZoomPlanner, WhatCountsAsAClick) {
  // A Retina take: 8 points of travel are 16 pixels.
  const RecordingMeta retina = meta(1920, 1080, {0, 0, 960, 540}, 2);
  struct Case {
    const char* name;
    std::vector<InputEvent> events;  // in points
    bool isClick;
  };
  const Case cases[] = {
      {"exactly 0.5 s",
       {event(1.0, Kind::mouseDown, 50, 50, 0), event(1.5, Kind::mouseUp, 50, 50, 0)},
       true},
      {"0.6 s",
       {event(1.0, Kind::mouseDown, 50, 50, 0), event(1.6, Kind::mouseUp, 50, 50, 0)},
       false},
      {"exactly the travel limit",
       {event(1.0, Kind::mouseDown, 50, 50, 0), event(1.1, Kind::drag, 58, 50, 0),
        event(1.2, Kind::mouseUp, 50, 50, 0)},
       true},
      {"beyond the limit and back",
       {event(1.0, Kind::mouseDown, 50, 50, 0), event(1.1, Kind::drag, 58.5, 50, 0),
        event(1.2, Kind::mouseUp, 50, 50, 0)},
       false},
      {"released beyond the limit",
       {event(1.0, Kind::mouseDown, 50, 50, 0), event(1.2, Kind::mouseUp, 50, 59, 0)},
       false},
      {"a long wiggly path that stays near",
       {event(1.0, Kind::mouseDown, 50, 50, 0), event(1.05, Kind::drag, 56, 50, 0),
        event(1.1, Kind::drag, 44, 50, 0), event(1.15, Kind::drag, 56, 50, 0),
        event(1.2, Kind::mouseUp, 50, 50, 0)},
       true},
      {"right button",
       {event(1.0, Kind::mouseDown, 50, 50, 1), event(1.1, Kind::mouseUp, 50, 50, 1)},
       false},
      {"never released", {event(1.0, Kind::mouseDown, 50, 50, 0)}, false},
      {"a second mouse-down starts over",
       {event(1.0, Kind::mouseDown, 50, 50, 0), event(1.4, Kind::mouseDown, 70, 70, 0),
        event(1.6, Kind::mouseUp, 70, 70, 0)},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto clicks = ZoomPlanner::findClicks(EventTimeline(retina, c.events), 0.5, 8);
    EXPECT_EQ(clicks.size(), c.isClick ? 1u : 0u);
  }
  InputEvent noPosition = event(1.0, Kind::mouseDown, 0, 0, 0);
  noPosition.x.reset();
  EXPECT_TRUE(ZoomPlanner::findClicks(
                  EventTimeline(retina, {noPosition, event(1.1, Kind::mouseUp, 50, 50, 0)}), 0.5, 8)
                  .empty());
  const auto restarted = ZoomPlanner::findClicks(EventTimeline(retina, cases[8].events), 0.5, 8);
  ASSERT_EQ(restarted.size(), 1u);
  EXPECT_EQ(restarted[0], (ZoomPlanner::Click{1.4, {140, 140}}));  // in source pixels
}

TEST(ZoomPlanner, EachPlanHasFreshIds) {
  std::vector<InputEvent> events;
  click(events, 5.0);
  click(events, 12.0);
  const EventTimeline timeline(meta(), events);
  const auto first = ZoomPlanner::plan(timeline, {}, 30);
  const auto second = ZoomPlanner::plan(timeline, {}, 30);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(first[i].start, second[i].start);
    EXPECT_EQ(first[i].end, second[i].end);
    EXPECT_EQ(first[i].focus, second[i].focus);
    EXPECT_NE(first[i].id, second[i].id);
    EXPECT_FALSE(first[i].id.isNull());
  }
  EXPECT_NE(first[0].id, first[1].id);
}

}  // namespace
}  // namespace brimlet
