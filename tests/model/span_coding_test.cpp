#include <gtest/gtest.h>

#include "model/audio_span.h"
#include "model/key_span.h"
#include "model/speed_span.h"
#include "model/uuid_text.h"
#include "model/webcam_span.h"
#include "model/zoom_segment.h"

namespace brimlet {
namespace {

const QUuid kId = *parseUuid("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

template <class T>
std::string compact(const T& value) {
  return writeJson(value.toJson(), JsonStyle::compact);
}

TEST(SpanCoding, GoldenBytesOfEveryKind) {
  ZoomSegment zoom{kId, 1.5, 4, {100, 200.25}, false, 2.5};
  EXPECT_EQ(compact(zoom), R"({"amount":2.5,"end":4,"focus":[100,200.25],"followsCursor":false,)"
                           R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","start":1.5})");
  zoom.amount.reset();
  zoom.followsCursor = true;
  EXPECT_EQ(compact(zoom), R"({"end":4,"focus":[100,200.25],"followsCursor":true,)"
                           R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","start":1.5})");

  SpeedSpan speed{kId, 2, 3, 4, true};
  EXPECT_EQ(compact(speed),
            R"({"end":3,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","mutesSound":true,)"
            R"("speed":4,"start":2})");
  speed.mutesSound.reset();
  speed.speed = 0;
  EXPECT_EQ(compact(speed), R"({"end":3,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","speed":0,)"
                            R"("start":2})");

  WebcamSpan webcam{kId, 0,  1, WebcamStyle::Shape::roundedSquare, WebcamStyle::Corner::topLeft,
                    0.3, 0.1};
  EXPECT_EQ(compact(webcam),
            R"({"corner":"topLeft","cornerRadius":0.1,"end":1,)"
            R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","shape":"roundedSquare","size":0.3,)"
            R"("start":0})");
  EXPECT_EQ(compact(WebcamSpan{kId, 0, 1}),
            R"({"end":1,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","start":0})");

  EXPECT_EQ(compact(AudioSpan{kId, 0.125, 9, 0.5}),
            R"({"end":9,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","start":0.125,"volume":0.5})");
  EXPECT_EQ(compact(AudioSpan{kId, 0.125, 9}),
            R"({"end":9,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","start":0.125})");
  EXPECT_EQ(compact(KeySpan{kId, -1, 2}),
            R"({"end":2,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","start":-1})");
}

TEST(SpanCoding, EveryKindRoundTrips) {
  const ZoomSegment zooms[] = {makeSpan<ZoomSegment>(0.1, 0.7),
                               {QUuid::createUuid(), 3, 9, {-4.5, 1e6}, false, 1.25}};
  for (const ZoomSegment& zoom : zooms) EXPECT_EQ(decodeJson<ZoomSegment>(compact(zoom)), zoom);
  const SpeedSpan speeds[] = {makeSpan<SpeedSpan>(1, 2),
                              {QUuid::createUuid(), 1, 2, 16, false},
                              {QUuid::createUuid(), 1, 2, -1, true}};
  for (const SpeedSpan& speed : speeds) EXPECT_EQ(decodeJson<SpeedSpan>(compact(speed)), speed);
  for (const auto shape : allEnumCases<WebcamStyle::Shape>()) {
    for (const auto corner : allEnumCases<WebcamStyle::Corner>()) {
      const WebcamSpan webcam{QUuid::createUuid(), 1, 2, shape, corner, 0.9, std::nullopt};
      EXPECT_EQ(decodeJson<WebcamSpan>(compact(webcam)), webcam);
    }
  }
  const AudioSpan audio{QUuid::createUuid(), 1, 2, 0};
  EXPECT_EQ(decodeJson<AudioSpan>(compact(audio)), audio);
  const KeySpan key = makeSpan<KeySpan>(5, 6);
  EXPECT_EQ(decodeJson<KeySpan>(compact(key)), key);
}

TEST(SpanCoding, MissingKeysReadAsNewBlockValues) {
  const ZoomSegment zoom = decodeJson<ZoomSegment>(R"({"start":1,"end":2,"focus":[100,200]})");
  EXPECT_EQ(zoom, (ZoomSegment{zoom.id, 1, 2, {100, 200}, true, std::nullopt}));
  EXPECT_FALSE(zoom.id.isNull());
  const std::string written = compact(zoom);
  for (const char* key : {"\"id\"", "\"start\"", "\"end\"", "\"focus\"", "\"followsCursor\""}) {
    EXPECT_NE(written.find(key), std::string::npos) << key;
  }
  EXPECT_EQ(written.find("amount"), std::string::npos);

  const SpeedSpan cut = decodeJson<SpeedSpan>(R"({"start":1,"end":2})");
  EXPECT_EQ(cut.speed, 0);
  EXPECT_FALSE(cut.mutesSound);
  EXPECT_EQ(compact(cut), R"({"end":2,"id":")" + formatUuid(cut.id) + R"(","speed":0,"start":1})");

  // Null counts as absent for every optional key, the id included.
  const WebcamSpan webcam = decodeJson<WebcamSpan>(
      R"({"id":null,"start":1,"end":2,"shape":null,"corner":null,"size":null,)"
      R"("cornerRadius":null,"extra":"ignored"})");
  EXPECT_EQ(webcam, (WebcamSpan{webcam.id, 1, 2}));
  EXPECT_FALSE(decodeJson<AudioSpan>(R"({"start":1,"end":2,"volume":null})").volume);
  EXPECT_TRUE(decodeJson<ZoomSegment>(R"({"start":1,"end":2,"focus":[0,0],"followsCursor":null})")
                  .followsCursor);
}

TEST(SpanCoding, IdsWithoutTextGetAFreshIdOnEveryRead) {
  const std::string bytes = R"({"start":1,"end":2})";
  EXPECT_NE(decodeJson<KeySpan>(bytes).id, decodeJson<KeySpan>(bytes).id);
  const KeySpan lower =
      decodeJson<KeySpan>(R"({"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","start":1,"end":2})");
  EXPECT_EQ(lower.id, kId);
  EXPECT_NE(compact(lower).find("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), std::string::npos);
}

TEST(SpanCoding, WrongValuesFailWithTheirPath) {
  struct Case {
    const char* json;
    const char* path;
  };
  const Case zoomCases[] = {
      {R"({"end":2,"focus":[0,0]})", "start"},
      {R"({"start":1,"focus":[0,0]})", "end"},
      {R"({"start":"1","end":2,"focus":[0,0]})", "start"},
      {R"({"start":1,"end":2})", "focus"},
      {R"({"start":1,"end":2,"focus":[1,2,3]})", "focus"},
      {R"({"start":1,"end":2,"focus":[1]})", "focus"},
      {R"({"start":1,"end":2,"focus":{"x":1,"y":2}})", "focus"},
      {R"({"start":1,"end":2,"focus":[1,"2"]})", "focus[1]"},
      {R"({"start":1,"end":2,"focus":[0,0],"followsCursor":1})", "followsCursor"},
      {R"({"start":1,"end":2,"focus":[0,0],"amount":"2"})", "amount"},
      {R"({"id":"E621E1F8C36C495A93FC0C247A3E6E5F","start":1,"end":2,"focus":[0,0]})", "id"},
      {R"({"id":"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}","start":1,"end":2,"focus":[0,0]})", "id"},
      {R"({"id":7,"start":1,"end":2,"focus":[0,0]})", "id"},
      {R"([1,2])", ""},
  };
  const auto expectFailure = [](auto decode, const Case& c) {
    try {
      decode(c.json);
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const JsonDecodingError& error) {
      EXPECT_EQ(error.path(), c.path) << c.json;
    }
  };
  for (const Case& c : zoomCases) expectFailure(decodeJson<ZoomSegment>, c);
  expectFailure(decodeJson<SpeedSpan>, {R"({"start":1,"end":2,"speed":"fast"})", "speed"});
  expectFailure(decodeJson<SpeedSpan>, {R"({"start":1,"end":2,"mutesSound":0})", "mutesSound"});
  expectFailure(decodeJson<WebcamSpan>, {R"({"start":1,"end":2,"shape":"square"})", "shape"});
  expectFailure(decodeJson<WebcamSpan>, {R"({"start":1,"end":2,"corner":"left"})", "corner"});
  expectFailure(decodeJson<WebcamSpan>, {R"({"start":1,"end":2,"size":true})", "size"});
  expectFailure(decodeJson<AudioSpan>, {R"({"start":1,"end":"2"})", "end"});
  expectFailure(decodeJson<AudioSpan>, {R"({"start":1,"end":2,"volume":[]})", "volume"});
  expectFailure(decodeJson<KeySpan>, {R"({"start":null,"end":2})", "start"});
}

TEST(UuidText, ReadsOnlyTheStandardForm) {
  EXPECT_EQ(formatUuid(kId), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(formatUuid(QUuid()), "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(parseUuid("00000000-0000-0000-0000-000000000001"),
            QUuid(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1));
  EXPECT_EQ(parseUuid("e621e1f8-C36C-495a-93FC-0c247a3e6e5f"), kId);
  for (const char* bad :
       {"", "E621E1F8-C36C-495A-93FC-0C247A3E6E5", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0",
        "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}", "E621E1F8C36C495A93FC0C247A3E6E5F",
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5G", "E621E1F8_C36C-495A-93FC-0C247A3E6E5F",
        " E621E1F8-C36C-495A-93FC-0C247A3E6E5"}) {
    EXPECT_FALSE(parseUuid(bad)) << bad;
  }
}

}  // namespace
}  // namespace brimlet
