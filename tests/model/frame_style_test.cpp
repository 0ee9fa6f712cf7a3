#include "model/frame_style.h"

#include <gtest/gtest.h>

#include <set>

namespace brimlet {
namespace {

using Fill = FrameStyle::Fill;

std::string compact(const FrameStyle& style) {
  return writeJson(style.toJson(), JsonStyle::compact);
}

void expectFailure(const char* json, const std::string& path, const std::string& reason = {}) {
  try {
    decodeJson<FrameStyle>(json);
    ADD_FAILURE() << "accepted " << json;
  } catch (const JsonDecodingError& error) {
    EXPECT_EQ(error.path(), path) << json;
    if (!reason.empty()) {
      EXPECT_EQ(error.reason(), reason) << json;
    }
  }
}

TEST(FrameStylePresets, TablesHoldTheNamedColoursInOrder) {
  const auto& gradients = FrameStyle::Gradient::presets();
  const auto& solids = FrameStyle::Solid::presets();
  ASSERT_EQ(gradients.size(), 12u);
  ASSERT_EQ(solids.size(), 12u);
  const std::vector<std::string> gradientNames = {"Indigo",   "Sunset", "Mint",  "Peach",
                                                  "Graphite", "Sand",   "Ocean", "Lime",
                                                  "Grape",    "Rose",   "Night", "Ember"};
  const std::vector<std::string> solidNames = {"White",  "Paper", "Silver", "Graphite",
                                               "Black",  "Blue",  "Red",    "Orange",
                                               "Yellow", "Green", "Teal",   "Purple"};
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(gradients[i].name, gradientNames[i]);
    EXPECT_EQ(solids[i].name, solidNames[i]);
  }
  struct GradientCase {
    std::size_t index;
    const char* top;
    const char* bottom;
  };
  for (const GradientCase& c :
       {GradientCase{0, "#5E3DD9", "#1C78F2"}, GradientCase{4, "#4A4A52", "#16161A"},
        GradientCase{7, "#C7F464", "#2FA36B"}, GradientCase{11, "#FFCC33", "#FF5E3A"}}) {
    EXPECT_EQ(gradients[c.index].top.hexString(), c.top) << gradients[c.index].name;
    EXPECT_EQ(gradients[c.index].bottom.hexString(), c.bottom) << gradients[c.index].name;
  }
  EXPECT_EQ(solids[0].color, RGBColor(1, 1, 1));
  EXPECT_EQ(solids[1].color.hexString(), "#F2EFE8");
  EXPECT_EQ(solids[3].color.hexString(), "#2B2B30");
  EXPECT_EQ(solids[5].color, parseHexColor("#1C78F2"));
  EXPECT_EQ(solids[11].color.hexString(), "#7A4DDB");
  EXPECT_EQ(&FrameStyle::Gradient::presets(), &gradients);
}

TEST(FrameStyle, EmptyObjectReadsDefaultAndWritesAllFourKeys) {
  const FrameStyle style = decodeJson<FrameStyle>("{}");
  EXPECT_EQ(style, FrameStyle());
  EXPECT_EQ(style.fill, Fill::gradient(parseHexColor("#5E3DD9"), parseHexColor("#1C78F2")));
  EXPECT_EQ(style.padding, 0.07);
  EXPECT_EQ(style.cornerRadius, 14);
  EXPECT_EQ(style.shadow, 0.45);
  EXPECT_EQ(compact(style),
            R"({"cornerRadius":14,"fill":{"gradient":{"bottom":"#1C78F2","top":"#5E3DD9"}},)"
            R"("padding":0.07,"shadow":0.45})");
  EXPECT_EQ(decodeJson<FrameStyle>(R"({"padding":null,"fill":null,"extra":[1]})"), FrameStyle());
}

TEST(FrameStyle, EveryFillCaseRoundTrips) {
  struct Case {
    Fill fill;
    const char* json;
  };
  const Case cases[] = {
      {Fill::gradient(RGBColor(1, 0, 0), RGBColor(0, 0, 1)),
       R"({"gradient":{"bottom":"#0000FF","top":"#FF0000"}})"},
      {Fill::color(RGBColor(1, 1, 1)), R"({"color":{"_0":"#FFFFFF"}})"},
      {Fill::image("background-1A2B3C4D.png"), R"({"image":{"file":"background-1A2B3C4D.png"}})"},
      {Fill::none(), R"({"none":{}})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(writeJson(c.fill.toJson(), JsonStyle::compact), c.json);
    EXPECT_EQ(decodeJson<Fill>(c.json), c.fill) << c.json;
    FrameStyle style;
    style.fill = c.fill;
    style.padding = 0.5;
    style.cornerRadius = 0;
    style.shadow = 1.25;
    EXPECT_EQ(decodeJson<FrameStyle>(compact(style)), style) << c.json;
  }
  EXPECT_EQ(decodeJson<Fill>(R"({"none":{"ignored":1}})"), Fill::none());
  EXPECT_EQ(decodeJson<FrameStyle>(R"({"fill":{"color":{"_0":"#FFFFFF"},"extra":1}})").fill,
            Fill::color(RGBColor(1, 1, 1)));
}

TEST(FrameStyle, FillsCompareByCaseAndPayload) {
  EXPECT_NE(Fill::color(RGBColor()), Fill::none());
  EXPECT_NE(Fill::image("a.png"), Fill::image("A.png"));
  EXPECT_NE(Fill::gradient(RGBColor(1, 0, 0), RGBColor()),
            Fill::gradient(RGBColor(), RGBColor(1, 0, 0)));
  FrameStyle shadowed;
  shadowed.shadow = 0.46;
  EXPECT_NE(shadowed, FrameStyle());
}

TEST(FrameStyle, ReadingFailuresNameThePath) {
  const std::string keys = "Invalid number of keys found, expected one.";
  expectFailure(R"({"fill":{}})", "fill", keys);
  expectFailure(R"({"fill":{"color":{"_0":"#FFFFFF"},"none":{}}})", "fill", keys);
  expectFailure(R"({"fill":{"gradient":{"top":"#FFFFFF"}}})", "fill.gradient.bottom");
  expectFailure(R"({"fill":{"gradient":{"top":"#FFFFFF","bottom":null}}})", "fill.gradient.bottom");
  expectFailure(R"({"fill":{"gradient":{"top":"  #5E3DD9","bottom":"#FFFFFF"}}})",
                "fill.gradient.top", "Colours are written as #RRGGBB, not   #5E3DD9.");
  expectFailure(R"({"fill":{"color":"#FFFFFF"}})", "fill.color");
  expectFailure(R"({"fill":{"none":null}})", "fill.none");
  expectFailure(R"({"fill":{"image":{"file":3}}})", "fill.image.file");
  expectFailure(R"({"fill":"none"})", "fill");
  expectFailure(R"({"padding":"0.1"})", "padding");
  expectFailure(R"([])", "");
}

TEST(FrameStyle, DisplayNamesMatchPresetsExactly) {
  EXPECT_EQ(Fill::color(parseHexColor("#1C78F2")).displayName(), "Blue");
  EXPECT_EQ(Fill().displayName(), "Indigo");
  EXPECT_EQ(Fill::gradient(parseHexColor("#1C78F2"), parseHexColor("#5E3DD9")).displayName(),
            "Custom");
  EXPECT_EQ(Fill::gradient(parseHexColor("#4A4A52"), parseHexColor("#16161A")).displayName(),
            "Graphite");
  EXPECT_EQ(Fill::color(parseHexColor("#2B2B30")).displayName(), "Graphite");
  EXPECT_EQ(Fill::color(RGBColor(0.5, 0.5, 0.5)).displayName(), "Custom");
  EXPECT_EQ(Fill::image("x.png").displayName(), "Image");
  EXPECT_EQ(Fill::none().displayName(), "None");
  // Written and read again, every preset still matches its own name.
  for (const auto& preset : FrameStyle::Solid::presets()) {
    const Fill fill =
        decodeJson<Fill>(writeJson(Fill::color(preset.color).toJson(), JsonStyle::compact));
    EXPECT_EQ(fill.displayName(), preset.name);
  }
  for (const auto& preset : FrameStyle::Gradient::presets()) {
    const Fill fill = decodeJson<Fill>(
        writeJson(Fill::gradient(preset.top, preset.bottom).toJson(), JsonStyle::compact));
    EXPECT_EQ(fill.displayName(), preset.name);
  }
}

}  // namespace
}  // namespace brimlet
