#include "platform/defaults.h"

#include <gtest/gtest.h>
#include <cmath>

#include "support/temp_dir.h"

namespace brimlet::platform {
namespace {

using brimlet::testing::TempDir;

DefaultsValue data(std::string bytes) { return DefaultsData{std::move(bytes)}; }

TEST(JsonFileDefaults, EveryTypeSurvivesAFreshStoreWithItsType) {
  TempDir dir;
  const auto file = dir / "config" / "Brimlet" / "defaults.json";
  const std::vector<std::pair<std::string, DefaultsValue>> values = {
      {"flag", true},
      {"count", 3},
      {"big", std::int64_t{1} << 62},
      {"negative", -7},
      {"whole double", 1.0},
      {"double", 0.1},
      {"text", "3"},
      {"empty text", ""},
      {"data", data(std::string("\0\xff{\"data\"", 9))},
      {"empty data", data("")},
      {"array", DefaultsArray{data("a"), 2, "two", DefaultsArray{}}},
      {"dictionary", DefaultsDictionary{{"data", 1}, {"inner", DefaultsDictionary{{"x", false}}}}},
  };
  {
    JsonFileDefaults store(file);
    for (const auto& [key, value] : values) store.set(key, value);
  }
  JsonFileDefaults reloaded(file);
  for (const auto& [key, value] : values) {
    EXPECT_EQ(reloaded.object(key), value) << key;
  }
  EXPECT_FALSE(reloaded.object("missing"));
}

TEST(JsonFileDefaults, EveryChangeReplacesTheFileAndLeavesNoTemporaryFiles) {
  TempDir dir;
  const auto file = dir / "defaults.json";
  JsonFileDefaults store(file);
  store.set("a", 1);
  store.set("b", 2);
  store.flush();
  EXPECT_EQ(JsonFileDefaults(file).object("b"), DefaultsValue(2));
  store.remove("a");
  store.flush();
  EXPECT_FALSE(JsonFileDefaults(file).object("a"));
  EXPECT_EQ(JsonFileDefaults(file).object("b"), DefaultsValue(2));
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(JsonFileDefaults, UnreadableFilesAndMembersAreSkipped) {
  TempDir dir;
  const auto broken = dir / "broken.json";
  testing::writeFile(broken, "{\"a\": tru");
  {
    JsonFileDefaults store(broken);
    EXPECT_FALSE(store.object("a"));
    // The damaged file is kept aside rather than overwritten by a change.
    store.set("b", true);
    store.flush();
    EXPECT_EQ(testing::readFile(dir / "broken.json.unreadable"), "{\"a\": tru");
    EXPECT_EQ(JsonFileDefaults(broken).object("b"), DefaultsValue(true));
  }

  const auto mixed = dir / "mixed.json";
  testing::writeFile(mixed, R"({"bad data": {"data": "!!!"}, "no type": {"x": 1},
    "two tags": {"data": "", "dictionary": {}}, "null": null, "bad element": [1, null],
    "good": true})");
  JsonFileDefaults store(mixed);
  for (const char* key : {"bad data", "no type", "two tags", "null", "bad element"}) {
    EXPECT_FALSE(store.object(key)) << key;
  }
  EXPECT_EQ(store.object("good"), DefaultsValue(true));
}

TEST(JsonFileDefaults, AFailedWriteKeepsTheValueForThisRun) {
  TempDir dir;
  testing::writeFile(dir / "file", "");
  JsonFileDefaults store(dir / "file" / "defaults.json");
  EXPECT_NO_THROW(store.set("a", 1));
  EXPECT_EQ(store.object("a"), DefaultsValue(1));
}

TEST(JsonFileDefaults, AFileThatCannotBeReadIsNeverReplaced) {
  TempDir dir;
  // A folder in the file's place reads as an error other than "missing".
  std::filesystem::create_directories(dir / "defaults.json");
  JsonFileDefaults store(dir / "defaults.json");
  store.set("a", 1);
  EXPECT_EQ(store.object("a"), DefaultsValue(1));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "defaults.json"));
}

TEST(JsonFileDefaults, RefusesNonFiniteNumbers) {
  TempDir dir;
  JsonFileDefaults store(dir / "defaults.json");
  EXPECT_THROW(store.set("a", std::nan("")), std::invalid_argument);
  EXPECT_THROW(store.set("a", DefaultsArray{INFINITY}), std::invalid_argument);
  EXPECT_FALSE(store.object("a"));
}

class DefaultsReadings : public ::testing::Test {
 protected:
  TempDir dir;
  JsonFileDefaults store{dir / "defaults.json"};
};

TEST_F(DefaultsReadings, StrictReadingsWantTheExactType) {
  store.set("text 3", "3");
  store.set("integer 1", 1);
  store.set("double 3", 3.0);
  store.set("true", true);
  store.set("data", data("x"));
  EXPECT_FALSE(store.typedObject<std::int64_t>("text 3"));
  EXPECT_FALSE(store.typedObject<std::int64_t>("double 3"));
  EXPECT_FALSE(store.typedObject<std::int64_t>("true"));
  EXPECT_FALSE(store.typedObject<bool>("integer 1"));
  EXPECT_FALSE(store.typedObject<bool>("text 3"));
  EXPECT_FALSE(store.typedObject<std::string>("data"));
  EXPECT_FALSE(store.data("text 3"));
  EXPECT_FALSE(store.array("data"));
  EXPECT_EQ(store.typedObject<std::int64_t>("integer 1"), 1);
  EXPECT_EQ(store.typedObject<bool>("true"), true);
  EXPECT_EQ(store.data("data"), "x");
}

TEST_F(DefaultsReadings, LenientBooleanReading) {
  const std::vector<std::pair<DefaultsValue, bool>> cases = {
      {true, true},     {false, false},     {1, true},
      {0, false},       {-2, true},         {0.5, true},
      {0.0, false},     {"YES", true},      {"yes", true},
      {"true", true},   {"T", true},        {"no", false},
      {"false", false}, {"0", false},       {"007", true},
      {"  +1", true},   {"-0", false},      {"", false},
      {"x", false},     {data("1"), false}, {DefaultsArray{true}, false},
  };
  for (const auto& [value, expected] : cases) {
    store.set("key", value);
    EXPECT_EQ(store.boolean("key"), expected) << ::testing::PrintToString(value.storage().index());
  }
  EXPECT_FALSE(store.boolean("missing"));
}

TEST_F(DefaultsReadings, TextReadingTakesNumbersButNothingElse) {
  const std::vector<std::pair<DefaultsValue, std::optional<std::string>>> cases = {
      {"4:3", "4:3"},
      {12, "12"},
      {2.5, "2.5"},
      {true, "1"},
      {data("x"), std::nullopt},
      {DefaultsArray{}, std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    store.set("key", value);
    EXPECT_EQ(store.string("key"), expected);
  }
  EXPECT_FALSE(store.string("missing"));
}

}  // namespace
}  // namespace brimlet::platform
