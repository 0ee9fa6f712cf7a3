#include "model/cursor_style.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

std::string compact(const CursorStyle& style) {
  return writeJson(style.toJson(), JsonStyle::compact);
}

TEST(CursorStyle, EmptyObjectReadsDefaultAndWritesNineKeys) {
  const CursorStyle style = decodeJson<CursorStyle>("{}");
  EXPECT_EQ(style, CursorStyle());
  EXPECT_EQ(style.scale, 1.8);
  EXPECT_EQ(style.kind, CursorStyle::Kind::recorded);
  EXPECT_FALSE(style.color);
  EXPECT_FALSE(style.clickColor);
  EXPECT_EQ(style.idleDelay, 2.0);
  EXPECT_EQ(style.clickVolume, 0.6);
  EXPECT_EQ(compact(style),
            R"({"clickSound":false,"clickVolume":0.6,"hidden":false,"hidesWhenIdle":false,)"
            R"("highlight":false,"idleDelay":2,"kind":"recorded","ripple":false,"scale":1.8})");
  EXPECT_EQ(CursorStyle::defaultClickColor().hexString(), "#0A84FF");
}

TEST(CursorStyle, EveryFieldRoundTripsUnclamped) {
  CursorStyle style;
  style.scale = 10;
  style.hidden = true;
  style.kind = CursorStyle::Kind::windowsArrow;
  style.color = RGBColor(1, 0, 0);
  style.ripple = true;
  style.highlight = true;
  style.clickColor = parseHexColor("#FF9F0A");
  style.hidesWhenIdle = true;
  style.idleDelay = 0.1;
  style.clickSound = true;
  style.clickVolume = 3;
  const std::string json = compact(style);
  EXPECT_NE(json.find(R"("clickColor":"#FF9F0A")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("kind":"windowsArrow")"), std::string::npos) << json;
  EXPECT_EQ(decodeJson<CursorStyle>(json), style);
  for (const CursorStyle::Kind kind : allEnumCases<CursorStyle::Kind>()) {
    style.kind = kind;
    EXPECT_EQ(decodeJson<CursorStyle>(compact(style)).kind, kind);
  }
}

TEST(CursorStyle, NullKeepsDefaultsButWrongValuesFail) {
  EXPECT_EQ(decodeJson<CursorStyle>(R"({"kind":null,"scale":null,"color":null,"x":1})"),
            CursorStyle());
  struct Case {
    const char* json;
    const char* path;
  };
  const Case cases[] = {
      {R"({"kind":"Arrow"})", "kind"},
      {R"({"kind":""})", "kind"},
      {R"({"kind":1})", "kind"},
      {R"({"hidden":"true"})", "hidden"},
      {R"({"scale":"1.8"})", "scale"},
      {R"({"color":"#12345"})", "color"},
      {R"({"clickColor":"red"})", "clickColor"},
      {R"("recorded")", ""},
  };
  for (const Case& c : cases) {
    try {
      decodeJson<CursorStyle>(c.json);
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const JsonDecodingError& error) {
      EXPECT_EQ(error.path(), c.path) << c.json;
    }
  }
  try {
    decodeJson<CursorStyle>(R"({"kind":"Arrow"})");
  } catch (const JsonDecodingError& error) {
    EXPECT_EQ(error.reason(), "\"Arrow\" is not one of recorded, arrow, windowsArrow, circle");
  }
}

TEST(CursorStyle, AbsentAndPresentColourDiffer) {
  CursorStyle withColor;
  withColor.color = RGBColor(1, 1, 1);
  EXPECT_NE(withColor, CursorStyle());
  CursorStyle withClickColor;
  withClickColor.clickColor = CursorStyle::defaultClickColor();
  EXPECT_NE(withClickColor, CursorStyle());
}

}  // namespace
}  // namespace brimlet
