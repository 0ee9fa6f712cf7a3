#include "model/keystroke_style.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

std::string compact(const KeystrokeStyle& style) {
  return writeJson(style.toJson(), JsonStyle::compact);
}

TEST(KeystrokeStyle, EmptyObjectReadsDefaultAndWritesEightKeys) {
  const KeystrokeStyle style = decodeJson<KeystrokeStyle>("{}");
  EXPECT_EQ(style, KeystrokeStyle());
  EXPECT_FALSE(style.font);
  EXPECT_EQ(style.textColor, RGBColor(1, 1, 1));
  EXPECT_EQ(style.background, RGBColor(0x16 / 255.0, 0x16 / 255.0, 0x1A / 255.0));
  EXPECT_EQ(style.position, KeystrokeStyle::Position::bottom);
  EXPECT_EQ(compact(style),
            R"({"background":"#16161A","backgroundOpacity":0.8,"duration":1.5,"fontSize":44,)"
            R"("hidden":false,"position":"bottom","spacing":72,"textColor":"#FFFFFF"})");
}

TEST(KeystrokeStyle, EveryFieldRoundTripsUnclamped) {
  KeystrokeStyle style;
  style.hidden = true;
  style.fontSize = 500;
  style.textColor = RGBColor(0, 0, 0);
  style.background = parseHexColor("#FF8000");
  style.backgroundOpacity = 0;
  style.spacing = -5;
  style.duration = 0;
  for (const std::string font : {"", "DejaVu Sans", "Ünïcode / \"quoted\""}) {
    style.font = font;
    EXPECT_EQ(decodeJson<KeystrokeStyle>(compact(style)), style) << font;
  }
  for (const KeystrokeStyle::Position position : allEnumCases<KeystrokeStyle::Position>()) {
    style.position = position;
    EXPECT_EQ(decodeJson<KeystrokeStyle>(compact(style)).position, position);
  }
  EXPECT_EQ(decodeJson<KeystrokeStyle>(R"({"position":"center"})").position,
            KeystrokeStyle::Position::center);
  const KeystrokeStyle lower = decodeJson<KeystrokeStyle>(R"({"textColor":"#ffffff","font":null})");
  EXPECT_EQ(lower, KeystrokeStyle());
  EXPECT_NE(compact(lower).find(R"("textColor":"#FFFFFF")"), std::string::npos);
}

TEST(KeystrokeStyle, WrongValuesFailWithTheirPath) {
  struct Case {
    const char* json;
    const char* path;
  };
  const Case cases[] = {
      {R"({"position":"Bottom"})", "position"},
      {R"({"position":3})", "position"},
      {R"({"font":12})", "font"},
      {R"({"fontSize":"44"})", "fontSize"},
      {R"({"textColor":"#FFF"})", "textColor"},
      {R"({"background":[0,0,0]})", "background"},
      {R"({"hidden":0})", "hidden"},
  };
  for (const Case& c : cases) {
    try {
      decodeJson<KeystrokeStyle>(c.json);
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const JsonDecodingError& error) {
      EXPECT_EQ(error.path(), c.path) << c.json;
    }
  }
}

}  // namespace
}  // namespace brimlet
