#include "render/render_plan.h"

#include <gtest/gtest.h>

#include <functional>

#include "model/json_coding.h"
#include "render_plan_test_support.h"

namespace brimlet {
namespace {

using namespace compositor_testing;

// Left clicks at 1 s and 3 s, a cursor change at 2 s and a command-C at 1.5 s.
std::vector<InputEvent> sampleEvents() {
  return {moveTo(0.2, 100, 100),
          mouse(1.0, InputEvent::Kind::mouseDown, 120, 100),
          mouse(1.1, InputEvent::Kind::mouseUp, 120, 100),
          commandKey(1.5, 8),
          cursorChange(2.0, 1),
          mouse(3.0, InputEvent::Kind::mouseDown, 300, 200, 1),
          mouse(3.1, InputEvent::Kind::mouseUp, 300, 200, 1)};
}

TEST(RenderPlanTest, FolderWithoutEditUsesTheDefaults) {
  const Recording recording(sampleEvents());
  const RenderPlan plan = RenderPlan::make(recording.bundle, true);
  EXPECT_EQ(plan.edit(), RecordingEdit());
  EXPECT_EQ(plan.settings()->outputWidth, 1920);
  EXPECT_EQ(plan.settings()->outputHeight, 1080);
  EXPECT_EQ(plan.settings()->fill, FrameStyle::Fill());
  EXPECT_FALSE(plan.automaticSegments()->empty());
  EXPECT_EQ(plan.segments(), *plan.automaticSegments());
  EXPECT_FALSE(plan.keyOverlay());
  EXPECT_TRUE(plan.keystrokes()->items.empty());
  ASSERT_TRUE(plan.bubble());
  EXPECT_EQ(plan.bubble()->rect, QRectF(1614, 36, 270, 270));
  EXPECT_TRUE(plan.hasKeyPresses());
  // Every mouse-down ripples, the right button's too.
  ASSERT_EQ(plan.clicks().size(), 2u);
  EXPECT_EQ(plan.clicks()[1].t, 3.0);
  EXPECT_EQ(plan.bundleFolder(), recording.bundle.folder);
  EXPECT_EQ(plan.compositor()->cursors(), plan.cursors());
}

TEST(RenderPlanTest, ZoomListPresenceDecides) {
  const Recording recording(sampleEvents());
  RecordingEdit edit;
  edit.zooms = std::vector<ZoomSegment>();
  recording.writeEdit(edit);
  const RenderPlan plan = RenderPlan::make(recording.bundle, true);
  EXPECT_TRUE(plan.segments().empty());
  EXPECT_FALSE(plan.automaticSegments()->empty());

  const RenderPlan automatic = plan.applyingEdit(RecordingEdit());
  EXPECT_EQ(automatic.segments(), *plan.automaticSegments());
  EXPECT_NE(automatic.path(), plan.path());

  // Own zooms are tidied: sorted, inside the take, empty ones dropped.
  ZoomSegment a{QUuid::createUuid(), 2.5, 9, {10, 10}, false, 2};
  ZoomSegment b{QUuid::createUuid(), 0.5, 1.5, {20, 20}, true, std::nullopt};
  ZoomSegment empty{QUuid::createUuid(), 3, 3, {0, 0}, true, std::nullopt};
  edit.zooms = std::vector<ZoomSegment>{a, empty, b};
  const RenderPlan own = plan.applyingEdit(edit);
  ASSERT_EQ(own.segments().size(), 2u);
  EXPECT_EQ(own.segments()[0].id, b.id);
  EXPECT_EQ(own.segments()[1].end, 4);
}

TEST(RenderPlanTest, BuildFailures) {
  {
    const Recording recording(sampleEvents());
    testing::writeFile(recording.bundle.editFile(), R"({"version": 2})");
    try {
      RenderPlan::make(recording.bundle, true);
      FAIL() << "a newer edit must be refused";
    } catch (const RecordingEditError& error) {
      EXPECT_EQ(error.kind(), RecordingEditError::Case::newerVersion);
      EXPECT_STREQ(error.what(), RecordingEditError::newerVersion(2).what());
    }
    testing::writeFile(recording.bundle.editFile(), "{ not json");
    EXPECT_THROW(RenderPlan::make(recording.bundle, true), RecordingEditError);
  }
  {
    const Recording recording(sampleEvents());
    std::filesystem::remove(recording.bundle.eventsFile());
    EXPECT_THROW(RenderPlan::make(recording.bundle, true), std::system_error);
  }
  {
    const Recording recording(sampleEvents());
    testing::writeFile(recording.bundle.metaFile(), R"({"videoWidth": "wide"})");
    EXPECT_THROW(RenderPlan::make(recording.bundle, true), JsonDecodingError);
  }
}

TEST(RenderPlanTest, CursorPicturesThatCannotLoadAreLeftOut) {
  const Recording recording(sampleEvents());
  recording.writeCursors({{0, "cursor-0.png", 1, 1, 16, 16},
                          {1, "cursor-1.png", 1, 1, 16, 16},
                          {2, "../outside.png", 1, 1, 16, 16},
                          {3, "cursor-3.png", 1, 1, 16, 16},
                          {3, "cursor-3b.png", 2, 2, 16, 16}},
                         {{0, Qt::red}, {3, Qt::blue}});
  // The picture of cursor 3's second entry is missing: the first stays.
  std::filesystem::remove(recording.bundle.cursorsFolder() / "cursor-3b.png");
  const CursorImages cursors = RenderPlan::loadCursors(recording.bundle);
  ASSERT_EQ(cursors.size(), 2u);
  EXPECT_EQ(cursors.at(0).image.pixel(3, 3), (engine::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(cursors.at(3).info.file, "cursor-3.png");

  testing::writeFile(recording.bundle.cursorsFile(), "[{]");
  EXPECT_TRUE(RenderPlan::loadCursors(recording.bundle).empty());
  std::filesystem::remove(recording.bundle.cursorsFile());
  EXPECT_TRUE(RenderPlan::loadCursors(recording.bundle).empty());
}

TEST(RenderPlanTest, TrimRange) {
  struct Case {
    double duration;
    std::optional<double> start, end;
    TrimRange expected;
  };
  const std::vector<Case> cases{{10, -3, std::nullopt, {0, 10}},
                                {10, 9.8, std::nullopt, {9.5, 10}},
                                {10, 3, 2, {3, 3.5}},
                                {0.3, 0.2, 0.25, {0, 0.3}}};
  for (const Case& c : cases) {
    const Recording recording({moveTo(0, 1, 1)}, c.duration);
    RecordingEdit edit;
    edit.trimStart = c.start;
    edit.trimEnd = c.end;
    recording.writeEdit(edit);
    EXPECT_EQ(RenderPlan::make(recording.bundle, true).trimRange(), c.expected) << c.duration;
  }
}

TEST(RenderPlanTest, ApplyingAnEditRebuildsOnlyWhatChanged) {
  const Recording recording(sampleEvents());
  RecordingEdit base;
  base.keys = KeystrokeStyle();
  base.keys->duration = 2;
  recording.writeEdit(base);
  const RenderPlan plan = RenderPlan::make(recording.bundle, true);
  ASSERT_TRUE(plan.keyOverlay());

  struct Case {
    const char* name;
    std::function<void(RecordingEdit&)> change;
    bool settings, compositor, path, keystrokes, overlay;  // true: rebuilt
  };
  const auto frame = [](RecordingEdit& e) -> FrameStyle& {
    if (!e.frame) e.frame = FrameStyle();
    return *e.frame;
  };
  const std::vector<Case> cases{
      {"nothing", [](RecordingEdit&) {}, false, false, false, false, false},
      {"corner radius", [&](RecordingEdit& e) { frame(e).cornerRadius = 30; }, true, true, false,
       false, false},
      {"padding", [&](RecordingEdit& e) { frame(e).padding = 0.12; }, true, true, true, false,
       false},
      {"zoom amount", [](RecordingEdit& e) { e.zoomAmount = 2.5; }, true, false, true, false,
       false},
      {"format", [](RecordingEdit& e) { e.format = OutputFormat::square; }, true, true, true, false,
       true},
      {"motion blur", [](RecordingEdit& e) { e.motionBlur = 0.5; }, true, true, false, false,
       false},
      {"cursor look",
       [](RecordingEdit& e) {
         e.cursor = CursorStyle();
         e.cursor->ripple = true;
       },
       true, true, false, false, false},
      {"zoom block moved",
       [&](RecordingEdit& e) {
         std::vector<ZoomSegment> zooms = plan.segments();
         zooms.front().start += 0.2;
         e.zooms = zooms;
       },
       false, false, true, false, false},
      {"keys colour", [](RecordingEdit& e) { e.keys->textColor = RGBColor(1, 0, 0); }, false, false,
       false, false, true},
      {"keys duration 2 to 3", [](RecordingEdit& e) { e.keys->duration = 3; }, false, false, false,
       true, true},
      {"keys hidden", [](RecordingEdit& e) { e.keys->hidden = true; }, false, false, false, false,
       true},
      {"keys removed", [](RecordingEdit& e) { e.keys.reset(); }, false, false, false, true, true},
      {"webcam look",
       [](RecordingEdit& e) {
         e.webcam = WebcamStyle();
         e.webcam->size = 0.3;
       },
       false, false, false, false, false},
  };
  const engine::Image source = patternedSource();
  const engine::Image webcam = engine::solid(QSize(160, 120), engine::Color{1, 0, 1});
  for (const Case& c : cases) {
    RecordingEdit edit = base;
    c.change(edit);
    const RenderPlan next = plan.applyingEdit(edit);
    EXPECT_EQ(next.edit(), edit) << c.name;
    EXPECT_EQ(next.settings() != plan.settings(), c.settings) << c.name;
    EXPECT_EQ(next.compositor() != plan.compositor(), c.compositor) << c.name;
    EXPECT_EQ(next.path() != plan.path(), c.path) << c.name;
    EXPECT_EQ(next.keystrokes() != plan.keystrokes(), c.keystrokes) << c.name;
    EXPECT_EQ(next.keyOverlay() != plan.keyOverlay(), c.overlay) << c.name;
    // Never rebuilt.
    EXPECT_EQ(next.timeline(), plan.timeline()) << c.name;
    EXPECT_EQ(next.automaticSegments(), plan.automaticSegments()) << c.name;
    EXPECT_EQ(next.cursors(), plan.cursors()) << c.name;
    EXPECT_EQ(next.clicks(), plan.clicks()) << c.name;

    // And the frames are those of a plan made from scratch with the edit.
    const RenderPlan fresh = RenderPlan::make(recording.bundle, true, edit);
    for (const double t : {0.5, 1.05, 1.6, 2.5, 3.05}) {
      EXPECT_TRUE(next.render(source, webcam, t) == fresh.render(source, webcam, t))
          << c.name << " at " << t;
    }
  }

  // Durations that both limit to 4 keep the keystroke timeline.
  RecordingEdit five = base;
  five.keys->duration = 5;
  const RenderPlan longer = plan.applyingEdit(five);
  RecordingEdit six = five;
  six.keys->duration = 6;
  const RenderPlan longest = longer.applyingEdit(six);
  EXPECT_EQ(longest.keystrokes(), longer.keystrokes());
  EXPECT_NE(longest.keyOverlay(), longer.keyOverlay());

  // The rebuilt pieces are those a fresh build gives.
  RecordingEdit square = base;
  square.format = OutputFormat::square;
  recording.writeEdit(square);
  const RenderPlan fresh = RenderPlan::make(recording.bundle, true);
  const RenderPlan applied = plan.applyingEdit(square);
  EXPECT_EQ(*applied.settings(), *fresh.settings());
  EXPECT_EQ(applied.compositor()->layout(), fresh.compositor()->layout());
  EXPECT_EQ(applied.path()->samples, fresh.path()->samples);
}

TEST(RenderPlanTest, WebcamLooksShareOneBubbleAndFewAreKept) {
  RecordingEdit edit;
  auto settings =
      std::make_shared<const RenderSettings>(RenderSettings::forEdit(edit, true, std::nullopt));
  const WebcamBubbleCache cache(settings);
  WebcamStyle topLeft;
  topLeft.corner = WebcamStyle::Corner::topLeft;
  const auto first = cache.bubbleFor(topLeft);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->rect, QRectF(36, 774, 270, 270));
  EXPECT_EQ(cache.bubbleFor(topLeft), first) << "one bubble per look";
  for (int i = 0; i < 20; ++i) {
    WebcamStyle look;
    look.size = 0.1 + 0.01 * i;
    EXPECT_TRUE(cache.bubbleFor(look));
  }
  EXPECT_EQ(cache.size(), WebcamBubbleCache::keptLooks);
  EXPECT_EQ(first->rect, QRectF(36, 774, 270, 270))
      << "a dropped bubble stays valid for its holder";

  WebcamStyle hidden;
  hidden.hidden = true;
  EXPECT_FALSE(cache.bubbleFor(hidden));
}

}  // namespace
}  // namespace brimlet
