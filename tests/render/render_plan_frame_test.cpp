#include <gtest/gtest.h>

#include <thread>

#include "model/webcam_look.h"
#include "render/engine/parallel.h"
#include "render/render_plan.h"
#include "render_plan_test_support.h"

namespace brimlet {
namespace {

using namespace compositor_testing;
using engine::Pixel;

const Pixel kGreen{0, 128, 0, 255};

RenderPlan planFor(const Recording& recording, const RecordingEdit& edit) {
  recording.writeEdit(edit);
  return RenderPlan::make(recording.bundle, true);
}

engine::Image webcamFrame() { return engine::solid(QSize(160, 120), engine::Color{1, 0, 1}); }

TEST(RenderPlanFrameTest, FrameShowsBackgroundScreenBubbleAndPill) {
  const Recording recording({moveTo(0.1, 50, 50), commandKey(1.0, 8)});
  RecordingEdit edit = smallEdit();
  edit.zooms = std::vector<ZoomSegment>();
  edit.keys = KeystrokeStyle();
  edit.keys->background = RGBColor(0, 0, 1);
  edit.keys->backgroundOpacity = 1;
  const RenderPlan plan = planFor(recording, edit);
  const engine::Image source = patternedSource();
  const engine::Image frame = plan.render(source, webcamFrame(), 1.2);
  ASSERT_EQ(frame.size(), QSize(800, 450));

  // Background at the corners, the screen pixel for pixel away from its rounded corners and the
  // background just inside them.
  for (QPoint p : {QPoint(0, 0), QPoint(799, 0), QPoint(0, 449)}) {
    EXPECT_LE(difference(frame.pixel(p.x(), p.y()), kGreen), 1);
  }
  const QRect r = kScreenRaster;
  for (QPoint p : {QPoint(20, 20), QPoint(200, 100), QPoint(380, 150), QPoint(100, 270)}) {
    EXPECT_EQ(frame.pixel(r.x() + p.x(), r.y() + p.y()), source.pixel(p.x(), p.y()));
  }
  EXPECT_LE(difference(frame.pixel(r.left() + 1, r.top() + 1), kGreen), 1);

  // The bubble: 112.5 → 113 pixels in the bottom-right corner, 15 from the edges.
  ASSERT_TRUE(plan.bubble());
  const QRect bubble = plan.bubble()->rasterRect;
  EXPECT_EQ(bubble, QRect(672, 322, 113, 113));
  EXPECT_EQ(frame.pixel(bubble.center().x(), bubble.center().y()), (Pixel{255, 0, 255, 255}));
  EXPECT_EQ(frame.pixel(bubble.left() + 1, bubble.top() + 1), kGreen);
  EXPECT_EQ(frame.pixel(bubble.right() + 2, bubble.center().y()), kGreen);

  // The pill sits at the bottom centre, 30 pixels up: its blue background shows there.
  const auto pill = plan.keystrokeOverlay(1.2);
  ASSERT_TRUE(pill);
  const QRect place = pill->rect();
  EXPECT_EQ(place.bottom(), 449 - 30);
  EXPECT_NEAR(place.center().x(), 400, 1);
  EXPECT_EQ(frame.pixel(place.left() + 4, place.center().y()), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(frame.pixel(place.left() + 4, place.bottom() + 3), kGreen);

  // Without a webcam frame no bubble; before the key press no pill.
  const engine::Image bare = plan.render(source, engine::Image(), 0.5);
  EXPECT_EQ(bare.pixel(bubble.center().x(), bubble.center().y()), kGreen);
  EXPECT_EQ(bare.pixel(place.left() + 4, place.center().y()), kGreen);
}

TEST(RenderPlanFrameTest, BlockListsDecideWhereWebcamAndKeysShow) {
  const Recording recording({moveTo(0.1, 50, 50), commandKey(1.0, 8)});
  RecordingEdit edit = smallEdit();
  edit.keys = KeystrokeStyle();
  const engine::Image camera = webcamFrame();

  RenderPlan plan = planFor(recording, edit);
  EXPECT_TRUE(plan.webcamOverlay(camera, 1.2));
  EXPECT_TRUE(plan.keystrokeOverlay(1.2));

  edit.webcamSpans = std::vector<WebcamSpan>();
  edit.keySpans = std::vector<KeySpan>();
  plan = plan.applyingEdit(edit);
  EXPECT_FALSE(plan.webcamOverlay(camera, 1.2));
  EXPECT_FALSE(plan.keystrokeOverlay(1.2));

  WebcamSpan corner{QUuid::createUuid(), 1, 3};
  corner.corner = WebcamStyle::Corner::topLeft;
  edit.webcamSpans = std::vector<WebcamSpan>{corner};
  edit.keySpans = std::vector<KeySpan>{{QUuid::createUuid(), 1.1, 2}};
  plan = plan.applyingEdit(edit);
  const auto inside = plan.webcamOverlay(camera, 2);
  ASSERT_TRUE(inside);
  const QRect cornerRect =
      plan.spanBubbles()->bubbleFor(resolvedWebcamStyle(corner, WebcamStyle()))->rasterRect;
  EXPECT_EQ(inside->rect().center(), cornerRect.center());
  EXPECT_LT(inside->rect().top(), 100);
  // Fading in over 0.25 s from the block's start.
  const auto fading = plan.webcamOverlay(camera, 1.125);
  ASSERT_TRUE(fading);
  const QPoint c = cornerRect.center() - fading->at;
  EXPECT_NEAR(fading->image.pixel(c.x(), c.y()).a, 128, 2);
  EXPECT_FALSE(plan.webcamOverlay(camera, 0.5));
  EXPECT_FALSE(plan.keystrokeOverlay(1.05));
  EXPECT_TRUE(plan.keystrokeOverlay(1.2));

  edit.webcam = WebcamStyle();
  edit.webcam->hidden = true;
  EXPECT_FALSE(plan.applyingEdit(edit).webcamOverlay(camera, 2));
}

TEST(RenderPlanFrameTest, CursorFadesWhenIdleAndRipplesAfterClicks) {
  struct Case {
    std::vector<InputEvent> events;
    double delay;
    std::vector<std::pair<double, double>> opacities;  // time, opacity
  };
  const std::vector<Case> cases{
      {{moveTo(10, 5, 5)}, 2, {{11, 1}, {12, 1}, {12.2, 0.5}, {12.4, 0}, {15, 0}}},
      {{moveTo(10, 5, 5)}, 0.1, {{10.5, 1}, {10.7, 0.5}}},
      {{moveTo(10, 5, 5)}, 30, {{20, 1}, {20.2, 0.5}}},
      {{moveTo(10, 5, 5), moveTo(20, 6, 6)}, 2, {{20, 0}, {20.075, 0.5}, {20.15, 1}, {21, 1}}},
      {{moveTo(10, 5, 5), moveTo(20, 6, 6), moveTo(20.01, 7, 7)}, 2, {{20.01, 1}, {20.05, 1}}},
      {{}, 2, {{1, 1}, {2.2, 0.5}, {3, 0}}},
  };
  for (const Case& c : cases) {
    const Recording recording(c.events, 30);
    RecordingEdit edit = smallEdit();
    edit.cursor = CursorStyle();
    edit.cursor->hidesWhenIdle = true;
    edit.cursor->idleDelay = c.delay;
    const RenderPlan plan = planFor(recording, edit);
    for (const auto& [t, opacity] : c.opacities) {
      EXPECT_NEAR(plan.cursorEffects(t).cursorOpacity, opacity, 1e-9) << c.delay << " at " << t;
    }
  }

  const Recording recording({mouse(3.0, InputEvent::Kind::mouseDown, 40, 30, 1)}, 10);
  RecordingEdit edit = smallEdit();
  const RenderPlan withoutLook = planFor(recording, edit);
  EXPECT_EQ(withoutLook.cursorEffects(3.1), RenderPlan::CursorEffects());
  edit.cursor = CursorStyle();
  edit.cursor->ripple = true;
  const RenderPlan plan = withoutLook.applyingEdit(edit);
  for (const auto& [t, progress] : std::vector<std::pair<double, std::optional<double>>>{
           {2.99, std::nullopt}, {3.0, 0}, {3.275, 0.5}, {3.55, std::nullopt}}) {
    const auto ripples = plan.cursorEffects(t).ripples;
    ASSERT_EQ(ripples.size(), progress ? 1u : 0u) << t;
    if (progress) {
      EXPECT_NEAR(ripples[0].progress, *progress, 1e-9);
      EXPECT_EQ(ripples[0].point, QPointF(40, 30));
    }
  }
}

TEST(RenderPlanFrameTest, PreviousSampleForMotionBlur) {
  const Recording recording({moveTo(0, 5, 5)}, 20);
  RecordingEdit edit = smallEdit();  // 20 frames per second
  const RenderPlan still = planFor(recording, edit);
  EXPECT_FALSE(still.previousSample(5));

  edit.motionBlur = 0.5;
  edit.speedSpans = std::vector<SpeedSpan>{{QUuid::createUuid(), 4, 6, 4},
                                           {QUuid::createUuid(), 8, 10, 16},
                                           {QUuid::createUuid(), 12, 14, 0}};
  const RenderPlan plan = still.applyingEdit(edit);
  const double fd = 1.0 / 20;
  const auto sampleAt = [&](double t) { return plan.path()->sample(t); };
  EXPECT_FALSE(plan.previousSample(0));
  EXPECT_EQ(plan.previousSample(2), sampleAt(2 - fd));
  EXPECT_EQ(plan.previousSample(5), sampleAt(5 - 4 * fd));
  EXPECT_FALSE(plan.previousSample(9));
  // Just after a cut of 2 s the previous output frame lies before it.
  EXPECT_FALSE(plan.previousSample(14.01));
  EXPECT_EQ(plan.previousSample(15), sampleAt(15 - fd));
}

TEST(RenderPlanFrameTest, CursorIdBeforeTheFirstChangeIsTheFirst) {
  const Recording recording({cursorChange(2, 7), cursorChange(3, 4)}, 5);
  const RenderPlan plan = planFor(recording, smallEdit());
  EXPECT_EQ(plan.cursorId(0.5), 7);
  EXPECT_EQ(plan.cursorId(2.5), 7);
  EXPECT_EQ(plan.cursorId(3), 4);
  const Recording none({moveTo(1, 1, 1)}, 5);
  EXPECT_FALSE(planFor(none, smallEdit()).cursorId(2));
}

// A plan is immutable but for the pill cache, which has its own lock: four threads rendering
// frames from one plan get exactly what one thread gets. Run under ThreadSanitizer, this also
// checks the reads and the cache for races.
TEST(RenderPlanFrameTest, FourThreadsRenderOnePlan) {
  std::vector<InputEvent> events{moveTo(0.1, 50, 50)};
  for (int i = 0; i < 12; ++i) {
    events.push_back(mouse(0.3 + i * 0.3, InputEvent::Kind::mouseDown, 60 + i * 20, 50 + i * 15));
    events.push_back(mouse(0.35 + i * 0.3, InputEvent::Kind::mouseUp, 60 + i * 20, 50 + i * 15));
    events.push_back(commandKey(0.32 + i * 0.3, i % 2 == 0 ? 8 : 9));
  }
  const Recording recording(events, 4);
  RecordingEdit edit = smallEdit();
  edit.keys = KeystrokeStyle();
  edit.motionBlur = 1;
  edit.cursor = CursorStyle();
  edit.cursor->kind = CursorStyle::Kind::arrow;
  edit.cursor->ripple = true;
  edit.cursor->highlight = true;
  const RenderPlan plan = planFor(recording, edit);
  const engine::Image source = patternedSource();
  const engine::Image camera = webcamFrame();

  constexpr int kFrames = 24;
  const auto timeOf = [](int i) { return 0.2 + i * 0.15; };
  std::vector<engine::Image> expected(kFrames);
  {
    const engine::ThreadLimit alone(1);
    for (int i = 0; i < kFrames; ++i) expected[i] = plan.render(source, camera, timeOf(i));
  }
  const RenderPlan fresh = planFor(recording, edit);  // an empty pill cache
  std::vector<engine::Image> rendered(kFrames);
  std::vector<std::thread> threads;
  for (int k = 0; k < 4; ++k) {
    threads.emplace_back([&, k] {
      for (int i = k; i < kFrames; i += 4) rendered[i] = fresh.render(source, camera, timeOf(i));
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kFrames; ++i) EXPECT_EQ(rendered[i], expected[i]) << "frame " << i;
}

}  // namespace
}  // namespace brimlet
