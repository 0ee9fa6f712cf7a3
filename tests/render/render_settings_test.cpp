#include "render/render_settings.h"

#include <gtest/gtest.h>

#include "model/recording_edit.h"
#include "model/rgb_color.h"
#include "render/frame_layout.h"
#include "render/recording_checks.h"

namespace brimlet {
namespace {

TEST(RenderSettings, EveryFormat) {
  struct Case {
    OutputFormat format;
    std::int64_t width, height, frameRate, bitRate;
    const char* profile;
    std::int64_t audioBitRate;
    bool alwaysAudio, fillsHeight;
    double zoom;
  };
  const char* high = kProfileLevelHighAuto;
  const char* high40 = kProfileLevelHigh40;
  const Case cases[] = {
      {OutputFormat::wide, 1920, 1080, 60, 16'000'000, high, 192'000, false, false, 2.0},
      {OutputFormat::tall, 1080, 1920, 60, 16'000'000, high, 192'000, false, true, 1.5},
      {OutputFormat::square, 1080, 1080, 60, 16'000'000, high, 192'000, false, true, 1.5},
      {OutputFormat::gif, 800, 450, 20, 16'000'000, high, 192'000, false, false, 2.0},
      {OutputFormat::appStoreMac, 1920, 1080, 30, 11'000'000, high40, 256'000, true, false, 2.0},
      {OutputFormat::appStoreIPhonePortrait, 886, 1920, 30, 11'000'000, high40, 256'000, true, true,
       1.5},
      {OutputFormat::appStoreIPhoneLandscape, 1920, 886, 30, 11'000'000, high40, 256'000, true,
       false, 2.0},
      {OutputFormat::appStoreIPadPortrait, 1200, 1600, 30, 11'000'000, high40, 256'000, true, true,
       1.5},
      {OutputFormat::appStoreIPadLandscape, 1600, 1200, 30, 11'000'000, high40, 256'000, true, true,
       1.5},
  };
  ASSERT_EQ(std::size(cases), allOutputFormats().size());
  for (const Case& c : cases) {
    SCOPED_TRACE(rawValue(c.format));
    const RenderSettings s = RenderSettings::forFormat(c.format, false);
    EXPECT_EQ(s.outputWidth, c.width);
    EXPECT_EQ(s.outputHeight, c.height);
    EXPECT_EQ(s.frameRate, c.frameRate);
    EXPECT_EQ(s.bitRate, c.bitRate);
    EXPECT_EQ(s.profileLevel, c.profile);
    EXPECT_EQ(s.audioBitRate, c.audioBitRate);
    EXPECT_EQ(s.alwaysHasAudioTrack, c.alwaysAudio);
    EXPECT_EQ(s.fillsHeight, c.fillsHeight);
    EXPECT_EQ(s.zoomScale, c.zoom);
    EXPECT_FALSE(s.highQualityScaling);
    // Everything else keeps the defaults.
    RenderSettings rest = s;
    const RenderSettings defaults = RenderSettings::defaults();
    rest.outputWidth = defaults.outputWidth;
    rest.outputHeight = defaults.outputHeight;
    rest.frameRate = defaults.frameRate;
    rest.bitRate = defaults.bitRate;
    rest.profileLevel = defaults.profileLevel;
    rest.audioBitRate = defaults.audioBitRate;
    rest.alwaysHasAudioTrack = defaults.alwaysHasAudioTrack;
    rest.fillsHeight = defaults.fillsHeight;
    rest.zoomScale = defaults.zoomScale;
    rest.highQualityScaling = defaults.highQualityScaling;
    EXPECT_EQ(rest, defaults);
  }
}

TEST(RenderSettings, DefaultsAreTheDefaultColumn) {
  const RenderSettings s = RenderSettings::defaults();
  EXPECT_EQ(s.outputWidth, 1920);
  EXPECT_EQ(s.outputHeight, 1080);
  EXPECT_EQ(s.fill, FrameStyle::Fill::gradient(parseHexColor("#5E3DD9"), parseHexColor("#1C78F2")));
  EXPECT_EQ(s.imageFolder, std::nullopt);
  EXPECT_EQ(s.padding, 0.07);
  EXPECT_EQ(s.cornerRadius, 14);
  EXPECT_EQ(s.shadowRadius, 28);
  EXPECT_EQ(s.shadowOpacity, 0.45);
  EXPECT_EQ(s.shadowOffset, 12);
  EXPECT_EQ(s.cursorStyle, CursorStyle());
  EXPECT_EQ(s.webcamMargin, 36);
  EXPECT_EQ(s.cursorScale, 1.8);
  EXPECT_EQ(s.cursorPressedScale, 0.82);
  EXPECT_EQ(s.motionBlur, 0);
  EXPECT_TRUE(s.highQualityScaling);
}

TEST(RenderSettings, FrameStyleIsLimited) {
  struct Case {
    const char* name;
    FrameStyle style;
    double padding, cornerRadius, shadowOpacity;
  };
  auto style = [](FrameStyle::Fill fill, double padding, double radius, double shadow) {
    FrameStyle out;
    out.fill = std::move(fill);
    out.padding = padding;
    out.cornerRadius = radius;
    out.shadow = shadow;
    return out;
  };
  const FrameStyle::Fill color = FrameStyle::Fill::color(parseHexColor("#112233"));
  const Case cases[] = {
      {"in range", style(color, 0.1, 20, 0.5), 0.1, 20, 0.5},
      {"too large", style(color, 0.5, 100, 2), 0.2, 40, 1},
      {"negative", style(color, -1, -5, -0.5), 0, 0, 0},
      {"no fill", style(FrameStyle::Fill::none(), 0.1, 20, 0.5), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderSettings s = RenderSettings::defaults();
    s.applyFrameStyle(c.style, std::filesystem::path("/recordings/take"));
    EXPECT_EQ(s.fill, c.style.fill);
    EXPECT_EQ(s.imageFolder, std::filesystem::path("/recordings/take"));
    EXPECT_EQ(s.padding, c.padding);
    EXPECT_EQ(s.cornerRadius, c.cornerRadius);
    EXPECT_EQ(s.shadowOpacity, c.shadowOpacity);
    EXPECT_EQ(s.shadowRadius, 28);
    EXPECT_EQ(s.shadowOffset, 12);
  }
}

TEST(RenderSettings, AnUneditedTakeGetsTheDefaults) {
  const RenderSettings s =
      RenderSettings::forEdit(RecordingEdit(), false, std::filesystem::path("/take"));
  RenderSettings expected = RenderSettings::defaults();
  expected.highQualityScaling = false;
  expected.imageFolder = std::filesystem::path("/take");
  EXPECT_EQ(s, expected);
}

TEST(RenderSettings, EditedLooksAreLimited) {
  struct Case {
    const char* name;
    RecordingEdit edit;
    double cursorScale, zoomScale, motionBlur, padding;
    bool hidesCursor;
  };
  auto edit = [](auto change) {
    RecordingEdit out;
    change(out);
    return out;
  };
  auto cursor = [](double scale, bool hidden) {
    CursorStyle out;
    out.scale = scale;
    out.hidden = hidden;
    return out;
  };
  auto frame = [](double padding) {
    FrameStyle out;
    out.padding = padding;
    return out;
  };
  const Case cases[] = {
      {"cursor scale too small", edit([&](RecordingEdit& e) { e.cursor = cursor(0.1, false); }),
       0.8, 2.0, 0, 0.07, false},
      {"cursor scale too large and hidden",
       edit([&](RecordingEdit& e) { e.cursor = cursor(10, true); }), 3, 2.0, 0, 0.07, true},
      {"zoom amount too small", edit([](RecordingEdit& e) { e.zoomAmount = 1.0; }), 1.8, 1.25, 0,
       0.07, false},
      {"zoom amount too large", edit([](RecordingEdit& e) { e.zoomAmount = 4; }), 1.8, 3, 0, 0.07,
       false},
      {"square zooms 1.5 by default",
       edit([](RecordingEdit& e) { e.format = OutputFormat::square; }), 1.8, 1.5, 0, 0.07, false},
      {"square with its own amount", edit([](RecordingEdit& e) {
         e.format = OutputFormat::square;
         e.zoomAmount = 2.5;
       }),
       1.8, 2.5, 0, 0.07, false},
      {"motion blur too large", edit([](RecordingEdit& e) { e.motionBlur = 1.5; }), 1.8, 2.0, 1,
       0.07, false},
      {"motion blur negative", edit([](RecordingEdit& e) { e.motionBlur = -1; }), 1.8, 2.0, 0, 0.07,
       false},
      {"padding too large", edit([&](RecordingEdit& e) { e.frame = frame(0.5); }), 1.8, 2.0, 0, 0.2,
       false},
      {"padding negative", edit([&](RecordingEdit& e) { e.frame = frame(-1); }), 1.8, 2.0, 0, 0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RenderSettings s = RenderSettings::forEdit(c.edit, true, std::nullopt);
    EXPECT_EQ(s.cursorScale, c.cursorScale);
    EXPECT_EQ(s.zoomScale, c.zoomScale);
    EXPECT_EQ(s.motionBlur, c.motionBlur);
    EXPECT_EQ(s.padding, c.padding);
    EXPECT_EQ(s.hidesCursor, c.hidesCursor);
    EXPECT_EQ(s.cursorStyle, c.edit.cursor.value_or(CursorStyle()));
  }
}

TEST(FrameLayout, EveryFormatWithARetinaScreen) {
  struct Case {
    OutputFormat format;
    QRectF screenRect;
    double screenScale;
    QRectF world;
    QSizeF visibleSize;
    double margin;
  };
  const Case cases[] = {
      {OutputFormat::wide,
       {311, 134, 1298, 811},
       0.4506666666666667,
       {0, 0, 1920, 1080},
       {2880, 1800},
       298.2248520710059},
      {OutputFormat::tall,
       {-875, 76, 2830, 1769},
       0.9826666666666667,
       {-950.6, 0, 2981.2, 1920},
       {1099.0502035278155, 1800},
       76.93351424694708},
      {OutputFormat::square,
       {-203, 76, 1486, 929},
       0.516,
       {-278.6, 0, 1637.2, 1080},
       {2093.0232558139533, 1800},
       146.51162790697677},
      {OutputFormat::gif,
       {130, 56, 541, 338},
       0.18777777777777777,
       {0, 0, 800, 450},
       {2880, 1800},
       298.22485207100596},
      {OutputFormat::appStoreMac,
       {311, 134, 1298, 811},
       0.4506666666666667,
       {0, 0, 1920, 1080},
       {2880, 1800},
       298.2248520710059},
      {OutputFormat::appStoreIPhonePortrait,
       {-994, 62, 2874, 1796},
       0.9977555555555556,
       {-1056.02, 0, 2998.04, 1920},
       {887.9930510701797, 1800},
       62.15951357491258},
      {OutputFormat::appStoreIPhoneLandscape,
       {428, 110, 1065, 665},
       0.3697135802469136,
       {0, 0, 1920, 886},
       {2880, 1800},
       298.22485207100596},
      {OutputFormat::appStoreIPadPortrait,
       {-546, 84, 2291, 1432},
       0.7955555555555556,
       {-630, 0, 2459, 1600},
       {1508.3798882681565, 1800},
       105.58659217877097},
      {OutputFormat::appStoreIPadLandscape,
       {19, 112, 1562, 976},
       0.5422222222222223,
       {-93, 0, 1786, 1200},
       {2880, 1800},
       206.55737704918033},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rawValue(c.format));
    const RenderSettings settings = RenderSettings::forFormat(c.format, true);
    const FrameLayout layout(settings, QSizeF(2880, 1800));
    EXPECT_EQ(layout.canvas, QRectF(0, 0, static_cast<double>(settings.outputWidth),
                                    static_cast<double>(settings.outputHeight)));
    EXPECT_EQ(layout.screenRect, c.screenRect);
    EXPECT_NEAR(layout.screenScale, c.screenScale, 1e-12);
    EXPECT_NEAR(layout.world.x(), c.world.x(), 1e-9);
    EXPECT_NEAR(layout.world.y(), c.world.y(), 1e-9);
    EXPECT_NEAR(layout.world.width(), c.world.width(), 1e-9);
    EXPECT_NEAR(layout.world.height(), c.world.height(), 1e-9);
    EXPECT_NEAR(layout.visibleSize.width(), c.visibleSize.width(), 1e-9);
    EXPECT_NEAR(layout.visibleSize.height(), c.visibleSize.height(), 1e-9);
    EXPECT_NEAR(layout.margin, c.margin, 1e-9);
  }
}

TEST(FrameLayout, NoPaddingAndTheCanvasAspectFillTheCanvas) {
  RenderSettings settings = RenderSettings::forFormat(OutputFormat::wide, true);
  settings.padding = 0;
  const FrameLayout layout(settings, QSizeF(3840, 2160));
  EXPECT_EQ(layout.screenRect, layout.canvas);
  EXPECT_EQ(layout.world, layout.canvas);
  EXPECT_EQ(layout.margin, 0);
  EXPECT_EQ(layout.screenScale, 0.5);
  EXPECT_EQ(layout.visibleSize, QSizeF(3840, 2160));
}

TEST(FrameLayout, RefusesAnEmptySource) {
  const RenderSettings settings = RenderSettings::defaults();
  EXPECT_THROW(FrameLayout(settings, QSizeF(0, 1080)), InvalidRecordingError);
  EXPECT_THROW(FrameLayout(settings, QSizeF(1920, -1)), InvalidRecordingError);
}

}  // namespace
}  // namespace brimlet
