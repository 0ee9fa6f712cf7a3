#include "model/time_map.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/typing_detector.h"

namespace brimlet {
namespace {

SpeedSpan speedSpan(double start, double end, double speed) {
  SpeedSpan span = makeSpan<SpeedSpan>(start, end);
  span.speed = speed;
  return span;
}

using Sections = std::vector<TimeMap::Section>;

TEST(TimeMap, SectionsAreNormalisedBlocksWithLimitedSpeeds) {
  struct Case {
    std::vector<SpeedSpan> spans;
    Sections sections;
  };
  const Case cases[] = {
      {{speedSpan(1, 2, 0.5), speedSpan(3, 4, 20), speedSpan(5, 6, -1)},
       {{1, 2, 1}, {3, 4, 16}, {5, 6, 0}}},
      {{speedSpan(4, 8, 2), speedSpan(2, 6, 0)}, {{2, 6, 0}, {6, 8, 2}}},
      {{speedSpan(8, 12, 3), speedSpan(11, 13, 0), speedSpan(-2, 1, 16)}, {{0, 1, 16}, {8, 10, 3}}},
      {{speedSpan(3, 3, 0)}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeMap(c.spans, 10).sections(), c.sections) << c.spans.size();
  }
  EXPECT_EQ(TimeMap(std::nullopt, 10), TimeMap(std::vector<SpeedSpan>{}, 10));
  EXPECT_EQ(TimeMap(std::optional(std::vector{speedSpan(1, 2, 0)}), 10).sections(),
            (Sections{{1, 2, 0}}));
  EXPECT_EQ(TimeMap(std::nullopt, 10).duration(), 10);
}

struct Mapping {
  double from;
  double to;
};

void expectOutputTimes(const TimeMap& map, const std::vector<Mapping>& table) {
  for (const Mapping& m : table) EXPECT_DOUBLE_EQ(map.outputTime(m.from), m.to) << m.from;
}

void expectSourceTimes(const TimeMap& map, const std::vector<Mapping>& table) {
  for (const Mapping& m : table) EXPECT_DOUBLE_EQ(map.sourceTime(m.from), m.to) << m.from;
}

TEST(TimeMap, WithoutSectionsOnlyTheDurationLimitsSourceTime) {
  const TimeMap map(std::nullopt, 10);
  expectOutputTimes(map, {{-3, -3}, {0, 0}, {4.25, 4.25}, {10, 10}, {12, 12}});
  expectSourceTimes(map, {{-3, -3}, {0, 0}, {4.25, 4.25}, {10, 10}, {12, 10}});
}

TEST(TimeMap, SpeedUp) {
  const TimeMap map({speedSpan(2, 4, 2)}, 10);
  expectOutputTimes(map, {{-1, -1}, {2, 2}, {3, 2.5}, {4, 3}, {5, 4}, {10, 9}, {11, 10}});
  expectSourceTimes(map, {{-1, -1}, {2, 2}, {2.5, 3}, {3, 4}, {4, 5}, {9, 10}, {9.5, 10}});
}

TEST(TimeMap, Cut) {
  const TimeMap map({speedSpan(2, 4, 0)}, 10);
  expectOutputTimes(map, {{1.999, 1.999}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {10, 8}, {12, 10}});
  expectSourceTimes(map, {{1.999, 1.999}, {2, 4}, {2.5, 4.5}, {8, 10}, {9, 10}});
}

TEST(TimeMap, TouchingCutsActAsOne) {
  const TimeMap touching({speedSpan(2, 3, 0), speedSpan(3, 4, 0)}, 10);
  const TimeMap single({speedSpan(2, 4, 0)}, 10);
  for (double t = -1; t <= 11; t += 0.25) {
    EXPECT_DOUBLE_EQ(touching.outputTime(t), single.outputTime(t)) << t;
    EXPECT_DOUBLE_EQ(touching.sourceTime(t), single.sourceTime(t)) << t;
  }
  expectSourceTimes(touching, {{2, 4}});
}

TEST(TimeMap, CutsAndSpeedUpsAtTheBoundaries) {
  // 0..1 at 4x (0.25 s out), 1..2 cut, 4..6 at 2x (1 s out), 6..7 cut at the
  // end of the speed-up, the rest plain.
  const TimeMap map(
      {speedSpan(0, 1, 4), speedSpan(1, 2, 0), speedSpan(4, 6, 2), speedSpan(6, 7, 0)}, 10);
  expectOutputTimes(map, {{0, 0},
                          {0.5, 0.125},
                          {1, 0.25},
                          {1.5, 0.25},
                          {2, 0.25},
                          {4, 2.25},
                          {5, 2.75},
                          {6, 3.25},
                          {6.5, 3.25},
                          {7, 3.25},
                          {10, 6.25}});
  expectSourceTimes(
      map, {{0, 0}, {0.125, 0.5}, {0.25, 2}, {2.25, 4}, {2.75, 5}, {3.25, 7}, {6.25, 10}, {7, 10}});
  EXPECT_DOUBLE_EQ(map.outputLength(0, 10), 6.25);
  EXPECT_DOUBLE_EQ(map.outputLength(1, 9), 5.25 - 0.25);
}

TEST(TimeMap, SourceTimeUndoesOutputTimeOutsideCuts) {
  const TimeMap map({speedSpan(0.5, 1.5, 3), speedSpan(2, 3, 0), speedSpan(3, 5, 16),
                     speedSpan(7, 7.5, 0), speedSpan(8, 9.5, 1.5)},
                    10);
  for (double t = 0; t <= 10; t += 0.01) {
    if ((t >= 2 && t < 3) || (t >= 7 && t < 7.5)) continue;
    EXPECT_NEAR(map.sourceTime(map.outputTime(t)), t, 1e-9) << t;
  }
}

InputEvent event(double t, InputEvent::Kind kind = InputEvent::Kind::keyDown) {
  InputEvent e;
  e.t = t;
  e.kind = kind;
  return e;
}

std::vector<InputEvent> presses(const std::vector<double>& times) {
  std::vector<InputEvent> out;
  for (const double t : times) out.push_back(event(t));
  return out;
}

using Range = std::pair<double, double>;

std::vector<Range> detected(const std::vector<InputEvent>& events,
                            const std::vector<SpeedSpan>& existing = {}, double duration = 60) {
  std::vector<Range> out;
  for (const SpeedSpan& span : detectTypingSpans(events, existing, duration, 1, 3)) {
    EXPECT_EQ(span.speed, 4);
    EXPECT_EQ(span.mutesSound, true);
    EXPECT_FALSE(span.id.isNull());
    out.emplace_back(span.start, span.end);
  }
  return out;
}

void expectRanges(const std::vector<Range>& actual, const std::vector<Range>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_DOUBLE_EQ(actual[i].first, expected[i].first) << i;
    EXPECT_DOUBLE_EQ(actual[i].second, expected[i].second) << i;
  }
}

TEST(DetectTypingSpans, RunsOfPresses) {
  struct Case {
    std::vector<double> times;
    std::vector<Range> ranges;
  };
  const Case cases[] = {
      {{1.0, 1.5, 2.4, 3.3, 4.2}, {{1.3, 4.0}}},
      {{1.0, 2.0, 3.0, 3.9}, {}},
      // A gap of exactly one second still joins.
      {{1.0, 2.0, 3.0, 4.0}, {{1.3, 3.8}}},
      {{1.0, 2.0, 3.01, 4.0}, {}},
      // Unsorted presses are sorted first; two runs give two blocks.
      {{14, 10, 12, 11, 13, 1, 2, 3, 4}, {{1.3, 3.8}, {10.3, 13.8}}},
      {{-2, -1, 0, 1, 2}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) expectRanges(detected(presses(c.times)), c.ranges);
}

TEST(DetectTypingSpans, IgnoresOtherEventsAndBadTimes) {
  std::vector<InputEvent> events = presses({1, 2, 3, 4});
  for (const auto kind : {InputEvent::Kind::keyUp, InputEvent::Kind::flags,
                          InputEvent::Kind::mouseDown, InputEvent::Kind::move}) {
    events.push_back(event(5, kind));
    events.push_back(event(6, kind));
  }
  events.push_back(event(std::nan("")));
  expectRanges(detected(events), {{1.3, 3.8}});
}

TEST(DetectTypingSpans, LastPressPastTheDurationIsCutFirst) {
  expectRanges(detected(presses({1, 2, 3, 4, 5}), {}, 4.5), {{1.3, 4.3}});
  // Long enough with its last press, too short once cut at the duration.
  expectRanges(detected(presses({1, 2, 3, 4}), {}, 60), {{1.3, 3.8}});
  expectRanges(detected(presses({1, 2, 3, 4}), {}, 3.5), {});
}

TEST(DetectTypingSpans, SkipsRunsOverlappingExistingBlocks) {
  const std::vector<InputEvent> events = presses({1, 2, 3, 4});  // proposes 1.3..3.8
  struct Case {
    Range existing;
    bool made;
  };
  const Case cases[] = {
      {{3.8, 5}, true},   {{0, 1.3}, true},  {{3.79, 5}, false},
      {{0, 1.31}, false}, {{2, 2.5}, false}, {{0, 10}, false},
  };
  for (const Case& c : cases) {
    const auto found = detected(events, {speedSpan(c.existing.first, c.existing.second, 0)});
    EXPECT_EQ(found.size(), c.made ? 1u : 0u) << c.existing.first << ".." << c.existing.second;
  }
}

}  // namespace
}  // namespace brimlet
