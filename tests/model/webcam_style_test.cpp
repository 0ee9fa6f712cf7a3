#include "model/webcam_style.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

std::string compact(const WebcamStyle& style) {
  return writeJson(style.toJson(), JsonStyle::compact);
}

TEST(WebcamStyle, EmptyObjectReadsDefaultAndWritesAllFiveKeys) {
  const WebcamStyle style = decodeJson<WebcamStyle>("{}");
  EXPECT_EQ(style, WebcamStyle());
  EXPECT_FALSE(style.hidden);
  EXPECT_EQ(style.shape, WebcamStyle::Shape::circle);
  EXPECT_EQ(style.corner, WebcamStyle::Corner::bottomRight);
  EXPECT_EQ(style.size, 0.25);
  EXPECT_EQ(style.cornerRadius, 0.05);
  EXPECT_EQ(compact(style),
            R"({"corner":"bottomRight","cornerRadius":0.05,"hidden":false,"shape":"circle",)"
            R"("size":0.25})");
}

TEST(WebcamStyle, MissingOrNullKeysKeepTheirDefaults) {
  WebcamStyle expected;
  expected.corner = WebcamStyle::Corner::topLeft;
  expected.size = 0.4;
  EXPECT_EQ(decodeJson<WebcamStyle>(R"({"corner":"topLeft","size":0.4,"other":[1]})"), expected);
  EXPECT_EQ(decodeJson<WebcamStyle>(
                R"({"shape":null,"corner":null,"hidden":null,"size":null,"cornerRadius":null})"),
            WebcamStyle());
}

TEST(WebcamStyle, EveryFieldRoundTripsUnclamped) {
  WebcamStyle style;
  style.hidden = true;
  style.size = 0.9;
  style.cornerRadius = -1;
  for (const WebcamStyle::Shape shape : allEnumCases<WebcamStyle::Shape>()) {
    for (const WebcamStyle::Corner corner : allEnumCases<WebcamStyle::Corner>()) {
      style.shape = shape;
      style.corner = corner;
      EXPECT_EQ(decodeJson<WebcamStyle>(compact(style)), style) << compact(style);
    }
  }
  EXPECT_EQ(compact(decodeJson<WebcamStyle>(R"({"size":0.9,"shape":"roundedSquare"})")),
            R"({"corner":"bottomRight","cornerRadius":0.05,"hidden":false,)"
            R"("shape":"roundedSquare","size":0.9})");
}

TEST(WebcamStyle, CaseNamesAreTheStoredNamesInOrder) {
  std::vector<std::string_view> shapes, corners;
  for (const auto shape : allEnumCases<WebcamStyle::Shape>()) shapes.push_back(enumName(shape));
  for (const auto corner : allEnumCases<WebcamStyle::Corner>()) corners.push_back(enumName(corner));
  EXPECT_EQ(shapes, (std::vector<std::string_view>{"circle", "squircle", "roundedSquare"}));
  EXPECT_EQ(corners,
            (std::vector<std::string_view>{"topLeft", "topRight", "bottomLeft", "bottomRight"}));
}

TEST(WebcamStyle, StylesDifferingOnlyInInvisibleRadiusAreUnequal) {
  WebcamStyle other;
  other.cornerRadius = 0.2;
  EXPECT_EQ(other.shape, WebcamStyle::Shape::circle);
  EXPECT_NE(other, WebcamStyle());
}

TEST(WebcamStyle, WrongValuesFailWithTheirPath) {
  struct Case {
    const char* json;
    const char* path;
    const char* reasonPart;
  };
  const Case cases[] = {
      {R"({"shape":"square"})", "shape",
       "\"square\" is not one of circle, squircle, roundedSquare"},
      {R"({"corner":"TopLeft"})", "corner",
       "\"TopLeft\" is not one of topLeft, topRight, bottomLeft, bottomRight"},
      {R"({"shape":1})", "shape", "text"},
      {R"({"hidden":"false"})", "hidden", "Boolean"},
      {R"({"size":"0.3"})", "size", "number"},
      {R"({"cornerRadius":true})", "cornerRadius", "number"},
      {R"([])", "", "object"},
  };
  for (const Case& c : cases) {
    try {
      decodeJson<WebcamStyle>(c.json);
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const JsonDecodingError& error) {
      EXPECT_EQ(error.path(), c.path) << c.json;
      EXPECT_NE(error.reason().find(c.reasonPart), std::string::npos) << error.reason();
    }
  }
}

}  // namespace
}  // namespace brimlet
