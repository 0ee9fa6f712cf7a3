#include "model/webcam_look.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using Shape = WebcamStyle::Shape;

WebcamSpan block(double start, double end, std::optional<Shape> shape = std::nullopt) {
  WebcamSpan span;
  span.id = QUuid::createUuid();
  span.start = start;
  span.end = end;
  span.shape = shape;
  return span;
}

TEST(WebcamLookAt, FadesAtEndsUnlessContinuedOrAtTheTakesEnds) {
  const WebcamStyle shared;
  struct Case {
    const char* label;
    std::vector<WebcamSpan> spans;
    double time;
    std::optional<double> opacity;  // none: no bubble
  };
  const Case cases[] = {
      {"fading in", {block(5, 9)}, 5.1, 0.4},
      {"touching block of the same look", {block(2, 5), block(5, 9)}, 5.1, 1},
      {"same look once resolved", {block(2, 5.0005, Shape::circle), block(5, 9)}, 5.1, 1},
      {"touching block of another shape", {block(2, 5, Shape::squircle), block(5, 9)}, 5.1, 0.4},
      {"a gap breaks the continuation", {block(2, 4.9), block(5, 9)}, 5.1, 0.4},
      {"fading out", {block(5, 9)}, 8.95, 0.2},
      {"continued by the next block", {block(5, 9), block(9.0005, 12)}, 8.95, 1},
      {"middle of a block", {block(5, 9)}, 7, 1},
      {"at the start of the take", {block(0.001, 3)}, 0.001, 1},
      {"at the end of the take", {block(15, 19.9995)}, 19.9995, 1},
      {"both ends included", {block(5, 9)}, 9, 0},
      {"before the block", {block(5, 9)}, 4.99, std::nullopt},
      {"no blocks", {}, 3, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<WebcamLook> look = webcamLookAt(c.spans, shared, c.time, 20, 0.25);
    ASSERT_EQ(look.has_value(), c.opacity.has_value()) << c.label;
    if (look) {
      EXPECT_NEAR(look->opacity, *c.opacity, 1e-9) << c.label;
    }
  }
}

TEST(WebcamLookAt, LaterStartingBlockWinsWhereBlocksOverlap) {
  const WebcamSpan early = block(1, 6);
  const WebcamSpan late = block(3, 8, Shape::roundedSquare);
  for (const auto& spans : {std::vector{early, late}, std::vector{late, early}}) {
    const auto look = webcamLookAt(spans, WebcamStyle(), 4, 20, 0.25);
    ASSERT_TRUE(look);
    EXPECT_EQ(look->span, late);
  }
  EXPECT_EQ(webcamLookAt({early, late}, WebcamStyle(), 2, 20, 0.25)->span, early);
}

TEST(WebcamLook, ResolvedLookTakesHiddenFromTheSharedLook) {
  WebcamStyle shared;
  shared.hidden = true;
  shared.size = 0.3;
  WebcamSpan span = block(0, 1, Shape::squircle);
  span.cornerRadius = 0.2;
  const WebcamStyle look = resolvedWebcamStyle(span, shared);
  EXPECT_TRUE(look.hidden);
  EXPECT_EQ(look.shape, Shape::squircle);
  EXPECT_EQ(look.corner, shared.corner);
  EXPECT_EQ(look.size, 0.3);
  EXPECT_EQ(look.cornerRadius, 0.2);
}

TEST(WebcamLook, OverridesKeepOnlyWhatDiffersAfterClamping) {
  WebcamStyle shared;
  shared.size = 0.6;  // draws as 0.5
  WebcamStyle chosen = shared;
  chosen.hidden = true;
  chosen.corner = WebcamStyle::Corner::topLeft;
  chosen.size = 0.9;
  chosen.cornerRadius = 0.7;
  WebcamSpan span = block(2, 4, Shape::squircle);
  span.size = 0.2;
  const WebcamSpan before = span;
  setStyleOverrides(span, chosen, shared);
  EXPECT_FALSE(span.shape);
  EXPECT_EQ(span.corner, WebcamStyle::Corner::topLeft);
  EXPECT_FALSE(span.size);
  EXPECT_EQ(span.cornerRadius, 0.5);
  EXPECT_EQ(span.id, before.id);
  EXPECT_EQ(span.start, 2);
  EXPECT_EQ(span.end, 4);

  chosen = shared;
  chosen.size = 0.05;
  setStyleOverrides(span, chosen, shared);
  EXPECT_EQ(span.size, 0.1);
  EXPECT_FALSE(span.corner);
  EXPECT_FALSE(span.cornerRadius);
}

}  // namespace
}  // namespace brimlet
