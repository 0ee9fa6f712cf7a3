#include "model/json_coding.h"

#include <gtest/gtest.h>

#include "platform/json_nesting.h"

namespace brimlet {
namespace {

TEST(JsonWriter, CompactAndPrettyForms) {
  JsonValue value = JsonValue::object();
  value["zeta"] = 1;
  value["alpha"] = "a/b \"q\" \\ \n";
  value["list"] = JsonValue::array({0.1, 2.0, -3, 1e21});
  value["empty"] = JsonValue::object();
  value["none"] = JsonValue::array();
  value["flag"] = true;
  EXPECT_EQ(writeJson(value, JsonStyle::compact),
            R"({"alpha":"a\/b \"q\" \\ \n","empty":{},"flag":true,"list":[0.1,2,-3,1e+21],)"
            R"("none":[],"zeta":1})");
  JsonValue nested = JsonValue::object();
  nested["b"] = JsonValue::array({1});
  nested["a"] = JsonValue::object({{"c", 2.5}});
  EXPECT_EQ(writeJson(nested, JsonStyle::pretty),
            "{\n  \"a\" : {\n    \"c\" : 2.5\n  },\n  \"b\" : [\n    1\n  ]\n}");
}

TEST(JsonWriter, ShortestDoublesReadBack) {
  for (double d : {0.1, 1.0 / 3.0, 123456.789, -0.000123, 1e-300, 5e-324, 1.7976931348623157e308}) {
    const std::string text = writeJson(JsonValue(d), JsonStyle::compact);
    EXPECT_EQ(parseJson(text).get<double>(), d) << text;
  }
}

TEST(JsonWriter, NonFiniteFailsWithPath) {
  JsonValue value = JsonValue::object({{"events", JsonValue::array({JsonValue::object()})}});
  value["events"][0]["t"] = std::nan("");
  try {
    writeJson(value, JsonStyle::compact);
    FAIL() << "expected an encoding error";
  } catch (const JsonEncodingError& error) {
    EXPECT_EQ(error.path(), "events[0].t");
  }
  EXPECT_THROW(writeJson(JsonValue(INFINITY), JsonStyle::pretty), JsonEncodingError);
}

TEST(IsoDates, WholeSecondsOnly) {
  const Date date = *parseIsoDate("2025-03-14T09:26:53Z");
  EXPECT_EQ(formatIsoDate(date), "2025-03-14T09:26:53Z");
  EXPECT_EQ(formatIsoDate(date + std::chrono::milliseconds(999)), "2025-03-14T09:26:53Z");
  EXPECT_EQ(formatIsoDate(*parseIsoDate("2025-03-14T10:26:53+01:00")), "2025-03-14T09:26:53Z");
  // The first and last whole seconds a Date holds.
  EXPECT_EQ(formatIsoDate(*parseIsoDate("2262-04-11T23:47:16Z")), "2262-04-11T23:47:16Z");
  EXPECT_EQ(formatIsoDate(*parseIsoDate("1677-09-21T00:12:44Z")), "1677-09-21T00:12:44Z");
  for (const char* bad :
       {"2025-03-14T09:26:53.120Z", "2025-03-14 09:26:53Z", "2025-02-30T00:00:00Z",
        "2025-03-14T09:26:53", "2025-03-14T25:00:00Z", "", "9999-12-31T23:59:59Z",
        "0001-01-01T00:00:00Z", "2262-04-11T23:47:17Z", "1677-09-21T00:12:43Z"}) {
    EXPECT_FALSE(parseIsoDate(bad)) << bad;
  }
}

struct Sample {
  std::int64_t count = 0;
  std::optional<double> scale;
  static Sample fromJson(const Decoder& d) {
    return {d.required<std::int64_t>("count"), d.optional<double>("scale")};
  }
};

TEST(JsonDecoder, ErrorsNameThePath) {
  struct Case {
    const char* json;
    const char* path;
  };
  const Case cases[] = {
      {R"([{"count":1},{"scale":2}])", "[1].count"},
      {R"([{"count":1.5}])", "[0].count"},
      {R"([{"count":"1"}])", "[0].count"},
      {R"([{"count":1,"scale":"x"}])", "[0].scale"},
      {R"([{"count":9223372036854775808}])", "[0].count"},
      {R"({"count":1})", ""},
      {R"([1)", ""},
  };
  for (const Case& c : cases) {
    try {
      decodeJson<std::vector<Sample>>(c.json);
      ADD_FAILURE() << c.json << " decoded";
    } catch (const JsonDecodingError& error) {
      EXPECT_EQ(error.path(), c.path) << c.json << ": " << error.what();
    }
  }
  const auto ok = decodeJson<std::vector<Sample>>(R"([{"count":2.0,"scale":null,"extra":1}])");
  ASSERT_EQ(ok.size(), 1u);
  EXPECT_EQ(ok[0].count, 2);
  EXPECT_FALSE(ok[0].scale);
}

// Agents and other programs write the folders' files: a few megabytes of "[" must be refused,
// not recursed into until the stack runs out.
TEST(JsonDecoder, NestingDeeperThanTheLimitIsUnreadable) {
  const auto nested = [](int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']');
  };
  EXPECT_NO_THROW(parseJson(nested(platform::maxJsonNesting)));
  EXPECT_NO_THROW(parseJson("[\"" + std::string(1000, '[') + "\\\"\"]"));
  for (const std::string& deep : {nested(platform::maxJsonNesting + 1), std::string(4'000'000, '['),
                                  "{\"a\":" + nested(25'000) + "}"}) {
    try {
      decodeJson<std::vector<Sample>>(deep);
      ADD_FAILURE() << "decoded";
    } catch (const JsonDecodingError& error) {
      EXPECT_EQ(error.reason(), "the data nests deeper than 128 levels");
    }
  }
}

}  // namespace
}  // namespace brimlet
