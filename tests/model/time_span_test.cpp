#include "model/time_span.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/audio_span.h"
#include "model/key_span.h"
#include "model/speed_span.h"
#include "model/webcam_span.h"
#include "model/zoom_segment.h"

namespace brimlet {
namespace {

using Range = std::pair<double, double>;

std::vector<KeySpan> keySpans(const std::vector<Range>& ranges) {
  std::vector<KeySpan> spans;
  for (const auto& [start, end] : ranges) spans.push_back(makeSpan<KeySpan>(start, end));
  return spans;
}

std::vector<Range> rangesOf(const std::vector<KeySpan>& spans) {
  std::vector<Range> out;
  for (const KeySpan& span : spans) out.emplace_back(span.start, span.end);
  return out;
}

TEST(NormalizeSpans, Table) {
  struct Case {
    std::vector<Range> in;
    double duration;
    std::vector<Range> out;
  };
  const Case cases[] = {
      {{{5, 8}, {2, 6}, {7, 7.5}}, 10, {{2, 6}, {6, 8}}},
      {{{-1, 2}}, 10, {{0, 2}}},
      {{{11, 14}, {1, 2}}, 10, {{1, 2}}},
      {{{8, 12}}, 10, {{8, 10}}},
      {{{3, 5}, {4, 5}}, 10, {{3, 5}}},
      {{{2, 2}}, 10, {}},
      {{{-3, -1}}, 10, {}},
      // A dropped block leaves the running end where the last kept one put it.
      {{{0, 5}, {1, 2}, {3, 6}}, 10, {{0, 5}, {5, 6}}},
      {{{0, 0.001}}, 10, {{0, 0.001}}},
      {{}, 10, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rangesOf(normalizeSpans(keySpans(c.in), c.duration)), c.out)
        << "first of " << c.in.size();
  }
}

TEST(NormalizeSpans, SortIsStableAndOtherFieldsAreKept) {
  std::vector<SpeedSpan> spans = {makeSpan<SpeedSpan>(4, 6), makeSpan<SpeedSpan>(1, 2),
                                  makeSpan<SpeedSpan>(1, 3)};
  spans[0].speed = 3;
  spans[0].mutesSound = false;
  spans[1].speed = 2;
  spans[2].speed = 5;
  const std::vector<SpeedSpan> out = normalizeSpans(spans, 10);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], spans[1]);
  EXPECT_EQ(out[1].id, spans[2].id);
  EXPECT_EQ(out[1].start, 2);
  EXPECT_EQ(out[1].speed, 5);
  EXPECT_EQ(out[2], spans[0]);
}

TEST(SpanBounds, FreeRangeBetweenNeighbours) {
  EXPECT_EQ(spanBounds(keySpans({{3, 4}}), 0, 10), Range(0, 10));
  const auto spans = keySpans({{1, 2}, {3, 4}, {6, 7}});
  EXPECT_EQ(spanBounds(spans, 0, 10), Range(0, 3));
  EXPECT_EQ(spanBounds(spans, 1, 10), Range(2, 6));
  EXPECT_EQ(spanBounds(spans, 2, 10), Range(4, 10));
  // The left neighbour ends after the right one starts.
  EXPECT_EQ(spanBounds(keySpans({{0, 5}, {3, 4}, {4, 6}}), 1, 10), Range(5, 5));
}

TEST(MoveSpan, KeepsLengthInsideTheFreeRange) {
  struct Case {
    double request;
    Range moved;
  };
  // The middle block 3..4 lives between 2 and 6.
  const Case cases[] = {{3.5, {3.5, 4.5}}, {0, {2, 3}}, {5.5, {5, 6}}, {100, {5, 6}}};
  for (const Case& c : cases) {
    auto spans = keySpans({{1, 2}, {3, 4}, {6, 7}});
    moveSpan(spans, spans[1].id, c.request, 10);
    EXPECT_EQ(rangesOf(spans), (std::vector<Range>{{1, 2}, c.moved, {6, 7}})) << c.request;
  }
}

TEST(MoveSpan, BlockLongerThanItsGapStartsAtTheGapAndKeepsItsLength) {
  auto spans = keySpans({{0, 2}, {3, 6}, {4, 10}});
  moveSpan(spans, spans[1].id, 3.5, 10);
  EXPECT_EQ(spans[1].start, 2);
  EXPECT_EQ(spans[1].end, 5);
}

TEST(SpanEdges, StartEdgeStopsAtMinimumLengthAndNeighbour) {
  struct Case {
    std::vector<Range> spans;
    double request;
    double start;
  };
  const Case cases[] = {
      {{{0, 1}, {2, 5}}, 4.9, 4.5},   {{{0, 1}, {2, 5}}, 0, 1},
      {{{0, 1}, {2, 5}}, 1.5, 1.5},   {{{0, 4.8}, {4.9, 5}}, 4.9, 4.8},
      {{{0, 4.8}, {4.9, 5}}, 0, 4.8}, {{{3, 5}}, -2, 0},
  };
  for (const Case& c : cases) {
    auto spans = keySpans(c.spans);
    KeySpan& last = spans.back();
    const double end = last.end;
    setSpanStart(spans, last.id, c.request, 10);
    EXPECT_EQ(last.start, c.start) << c.request;
    EXPECT_EQ(last.end, end);
  }
}

TEST(SpanEdges, EndEdgeStopsAtMinimumLengthAndNeighbour) {
  struct Case {
    std::vector<Range> spans;
    double request;
    double end;
  };
  const Case cases[] = {
      {{{2, 5}, {8, 9}}, 2.1, 2.5},   {{{2, 5}, {8, 9}}, 20, 8},      {{{2, 5}, {8, 9}}, 7, 7},
      {{{2, 2.1}, {2.3, 4}}, 5, 2.3}, {{{2, 2.1}, {2.3, 4}}, 2, 2.3}, {{{2, 5}}, 20, 10},
  };
  for (const Case& c : cases) {
    auto spans = keySpans(c.spans);
    KeySpan& first = spans.front();
    const double start = first.start;
    setSpanEnd(spans, first.id, c.request, 10);
    EXPECT_EQ(first.end, c.end) << c.request;
    EXPECT_EQ(first.start, start);
  }
}

TEST(SpanEdges, UnknownIdChangesNothing) {
  const auto spans = keySpans({{1, 2}, {3, 4}});
  auto changed = spans;
  const QUuid stranger = QUuid::createUuid();
  moveSpan(changed, stranger, 5, 10);
  setSpanStart(changed, stranger, 0, 10);
  setSpanEnd(changed, stranger, 9, 10);
  EXPECT_EQ(changed, spans);
}

TEST(SplitSpanAt, KeepsHalfASecondOnBothSides) {
  struct Case {
    std::vector<Range> spans;
    double t;
    std::vector<Range> out;  // empty: nothing split
  };
  const Case cases[] = {
      {{{2, 3}}, 2.5, {{2, 2.5}, {2.5, 3}}},
      {{{2, 3}}, 2.49, {}},
      {{{2, 3}}, 2.51, {}},
      {{{2, 2.9}}, 2.45, {}},
      {{{0, 4}, {5, 9}}, 6, {{0, 4}, {5, 6}, {6, 9}}},
      {{{0, 4}, {5, 9}}, 4.6, {}},
      // Overlapping blocks: the first one in list order is split.
      {{{0, 4}, {1, 6}}, 2, {{0, 2}, {2, 4}, {1, 6}}},
  };
  for (const Case& c : cases) {
    auto spans = keySpans(c.spans);
    const auto before = spans;
    const std::optional<QUuid> id = splitSpanAt(spans, c.t);
    if (c.out.empty()) {
      EXPECT_FALSE(id) << c.t;
      EXPECT_EQ(spans, before);
      continue;
    }
    ASSERT_TRUE(id) << c.t;
    EXPECT_EQ(rangesOf(spans), c.out) << c.t;
    const auto found = std::find_if(spans.begin(), spans.end(),
                                    [&](const KeySpan& span) { return span.id == *id; });
    ASSERT_NE(found, spans.end());
    EXPECT_EQ(found->start, c.t);
    EXPECT_EQ((found - 1)->id, before[static_cast<std::size_t>(found - spans.begin() - 1)].id);
  }
}

TEST(SplitSpanAt, CopyKeepsEveryOtherField) {
  WebcamSpan span = makeSpan<WebcamSpan>(1, 5);
  span.shape = WebcamStyle::Shape::squircle;
  span.size = 0.3;
  std::vector<WebcamSpan> spans = {span};
  const auto id = splitSpanAt(spans, 2);
  ASSERT_TRUE(id);
  ASSERT_EQ(spans.size(), 2u);
  WebcamSpan expected = span;
  expected.id = *id;
  expected.start = 2;
  EXPECT_EQ(spans[1], expected);
  EXPECT_NE(*id, span.id);
  EXPECT_EQ(spans[0].end, 2);
  EXPECT_EQ(spans[0].id, span.id);
}

TEST(NewSpans, FreshIdsAndNewBlockValues) {
  const ZoomSegment zoom = makeSpan<ZoomSegment>(1, 2);
  EXPECT_TRUE(zoom.followsCursor);
  EXPECT_FALSE(zoom.amount);
  const SpeedSpan speed = makeSpan<SpeedSpan>(1, 2);
  EXPECT_EQ(speed.speed, 0);
  EXPECT_FALSE(speed.mutesSound);
  const WebcamSpan webcam = makeSpan<WebcamSpan>(1, 2);
  EXPECT_EQ(webcam, (WebcamSpan{webcam.id, 1, 2}));
  const AudioSpan audio = makeSpan<AudioSpan>(3, 4);
  EXPECT_FALSE(audio.volume);
  EXPECT_EQ(audio.start, 3);
  EXPECT_EQ(audio.end, 4);

  const std::vector<QUuid> ids = {
      zoom.id, speed.id, webcam.id, audio.id, makeSpan<KeySpan>(1, 2).id, splitCopy(audio, 3.5).id};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_FALSE(ids[i].isNull());
    EXPECT_EQ(ids[i].version(), QUuid::Random);
    for (std::size_t j = i + 1; j < ids.size(); ++j) EXPECT_NE(ids[i], ids[j]);
  }
}

TEST(SpanEquality, NumbersCompareByValue) {
  AudioSpan a = makeSpan<AudioSpan>(0.0, 1);
  AudioSpan b = a;
  b.start = -0.0;
  EXPECT_EQ(a, b);
  b.volume = 1;
  EXPECT_NE(a, b);
  a.volume = 1;
  EXPECT_EQ(a, b);
  a.end = b.end = std::nan("");
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace brimlet
