#include "model/rgb_color.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace brimlet {
namespace {

const RGBColor kIndigoTop(0x5E / 255.0, 0x3D / 255.0, 0xD9 / 255.0);

TEST(ParseHexColor, ReadsLenientlyAndFallsBackToBlack) {
  struct Case {
    const char* text;
    RGBColor expected;
  };
  const RGBColor black;
  const Case cases[] = {
      {"#5E3DD9", kIndigoTop},
      {"#5e3dd9", kIndigoTop},
      {"5E3DD9", kIndigoTop},
      {"  #5E3DD9", kIndigoTop},
      {"\t#5E3DD9 \t", kIndigoTop},
      {"#+12345", RGBColor(0x01 / 255.0, 0x23 / 255.0, 0x45 / 255.0)},
      {"#-00000", black},
      {"#-00001", black},
      {"#5E3DD", black},
      {"#5E3DD9FF", black},
      {"##5E3DD9", black},
      {"#GGGGGG", black},
      {"0x5E3DD9", black},
      {"0x5E3D", black},
      {"#5E 3D9", black},
      {"\n#5E3DD9", black},
      {"#FFFFFF\n", black},
      {"", black},
      {"#", black},
  };
  for (const Case& c : cases) EXPECT_EQ(parseHexColor(c.text), c.expected) << '"' << c.text << '"';
  EXPECT_EQ(parseHexColor("#FFFFFF"), RGBColor(1, 1, 1));
}

TEST(RGBColor, ClampsComponentsAndPrintsRounded) {
  EXPECT_EQ(RGBColor(-0.5, 1.5, 0.25), RGBColor(0, 1, 0.25));
  EXPECT_EQ(RGBColor(0.2, 0.4, 0.6).hexString(), "#336699");
  EXPECT_EQ(RGBColor(1, 0.5, 0).hexString(), "#FF8000");
  EXPECT_EQ(RGBColor(7, -3, 0).hexString(), "#FF0000");
  EXPECT_EQ(parseHexColor("#0a84ff").hexString(), "#0A84FF");
}

TEST(RGBColor, EqualityAndHashUseAllComponents) {
  std::unordered_set<RGBColor> set = {RGBColor(0.1, 0.2, 0.3), RGBColor(0.3, 0.2, 0.1)};
  EXPECT_EQ(set.size(), 2u);
  EXPECT_TRUE(set.contains(RGBColor(0.1, 0.2, 0.3)));
  EXPECT_FALSE(set.contains(RGBColor(0.1, 0.2, 0.30000001)));
}

TEST(RGBColorJson, AcceptsOnlySixHexDigitsWithOptionalHash) {
  for (const char* good : {"#5E3DD9", "#5e3dd9", "5E3DD9"}) {
    EXPECT_EQ(decodeJson<RGBColor>(JsonValue(good).dump()), kIndigoTop) << good;
  }
  EXPECT_EQ(decodeJson<RGBColor>(R"("#+12345")"), parseHexColor("#012345"));
  EXPECT_EQ(decodeJson<RGBColor>(R"("#-00000")"), RGBColor());
  for (const char* bad : {"  #5E3DD9", "#5E3DD", "#5E3DD9FF", "##5E3DD9", "#GGGGGG", "0x5E3DD9",
                          "0x5E3D", "#-00001", "#5E3DD9 ", ""}) {
    try {
      decodeJson<RGBColor>(JsonValue(bad).dump());
      ADD_FAILURE() << "accepted \"" << bad << '"';
    } catch (const JsonDecodingError& error) {
      EXPECT_EQ(error.reason(), std::string("Colours are written as #RRGGBB, not ") + bad + ".");
    }
  }
  EXPECT_THROW(decodeJson<RGBColor>("16777215"), JsonDecodingError);
  EXPECT_THROW(decodeJson<RGBColor>("[1, 0, 0]"), JsonDecodingError);
}

TEST(RGBColorJson, WritesHexStringThatReadsBackExactly) {
  const RGBColor picked(0.123, 0.5, 0.999);
  const RGBColor read = decodeJson<RGBColor>(writeJson(picked.toJson(), JsonStyle::compact));
  EXPECT_EQ(writeJson(picked.toJson(), JsonStyle::compact), "\"#1F80FF\"");
  EXPECT_EQ(read, parseHexColor("#1F80FF"));
  EXPECT_EQ(decodeJson<RGBColor>(writeJson(read.toJson(), JsonStyle::compact)), read);
}

}  // namespace
}  // namespace brimlet
