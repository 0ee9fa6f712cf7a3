// The settings file under load and bad input: writes in the background and
// coalesced, nothing lost at the end, links kept, members of other versions
// kept, damaged files set aside one copy each.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/defaults.h"
#include "support/temp_dir.h"

namespace brimlet::platform {
namespace {

namespace fs = std::filesystem;
using brimlet::testing::readFile;
using brimlet::testing::TempDir;
using brimlet::testing::writeFile;
using namespace std::chrono_literals;

// Long enough that nothing is written by itself while a test runs.
constexpr std::chrono::hours kNever{24};

TEST(JsonFileDefaultsWriting, ChangesAreWrittenLaterOnceAndCompact) {
  TempDir dir;
  const fs::path file = dir / "defaults.json";
  writeFile(file, R"({"name": "old"})");
  JsonFileDefaults store(file, kNever);
  // Typing a name: one change per letter, none of them written by the call.
  for (const char* name : {"a", "ab", "abc", "abcd"}) store.set("name", name);
  store.set("list", DefaultsArray{1, DefaultsArray{2.5, "x"}});
  EXPECT_EQ(store.object("name"), DefaultsValue("abcd"));
  EXPECT_EQ(readFile(file), R"({"name": "old"})");
  store.flush();
  EXPECT_EQ(readFile(file), "{\"list\":[1,[2.5,\"x\"]],\"name\":\"abcd\"}\n");
}

TEST(JsonFileDefaultsWriting, APendingChangeIsWrittenByItself) {
  TempDir dir;
  const fs::path file = dir / "defaults.json";
  JsonFileDefaults store(file, 20ms);
  store.set("a", 1);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(readFile(file), "{\"a\":1}\n");
}

TEST(JsonFileDefaultsWriting, NothingPendingIsLostAtTheEnd) {
  TempDir dir;
  const fs::path file = dir / "defaults.json";
  {
    JsonFileDefaults store(file, kNever);
    store.set("a", 1);
  }
  EXPECT_EQ(JsonFileDefaults(file).object("a"), DefaultsValue(1));

  // The process-wide store, at the exit of a process that just changed it.
  const fs::path config = dir / "config";
  EXPECT_EXIT(
      {
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        standardUserDefaults().set("b", 2);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(JsonFileDefaults(config / "Brimlet" / "defaults.json").object("b"), DefaultsValue(2));
}

TEST(JsonFileDefaultsWriting, ALinkedFileIsReplacedWhereItLives) {
  TempDir dir;
  fs::create_directories(dir / "dotfiles");
  fs::create_directories(dir / "config");
  writeFile(dir / "dotfiles" / "brimlet.json", R"({"a": 1})");
  const fs::path link = dir / "config" / "defaults.json";
  fs::create_symlink("../dotfiles/brimlet.json", link);
  {
    JsonFileDefaults store(link);
    EXPECT_EQ(store.object("a"), DefaultsValue(1));
    store.set("a", 2);
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readFile(dir / "dotfiles" / "brimlet.json"), "{\"a\":2}\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir / "dotfiles")) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(JsonFileDefaultsWriting, MembersItCannotReadAreWrittenBackAsTheyWere) {
  TempDir dir;
  const fs::path file = dir / "defaults.json";
  writeFile(file, R"({"later": {"kind": {"x": [1, null]}}, "none": null,
    "damaged": {"data": "!!!"}, "list": [1, {"y": 2}], "count": 1, "gone": true})");
  {
    JsonFileDefaults store(file);
    for (const char* key : {"later", "none", "damaged", "list"}) {
      EXPECT_FALSE(store.object(key)) << key;
    }
    store.set("count", 2);
    store.remove("gone");
  }
  EXPECT_EQ(readFile(file),
            "{\"count\":2,\"damaged\":{\"data\":\"!!!\"},\"later\":{\"kind\":{\"x\":[1,null]}},"
            "\"list\":[1,{\"y\":2}],\"none\":null}\n");
}

TEST(JsonFileDefaultsReading, FilesPastTheLimitsAreSetAsideEachUnderANameOfItsOwn) {
  TempDir dir;
  const fs::path file = dir / "defaults.json";
  const std::string deep = std::string(25000, '[') + std::string(25000, ']');
  const std::string large = "{\"a\": \"" + std::string(JsonFileDefaults::maxFileBytes, 'x') + "\"}";
  const std::vector<std::pair<std::string, fs::path>> cases = {
      {deep, dir / "defaults.json.unreadable"},
      {"{\"a\": tru", dir / "defaults.json.2.unreadable"},
      {large, dir / "defaults.json.3.unreadable"},
      {"[1]", dir / "defaults.json.4.unreadable"},
  };
  for (const auto& [bytes, aside] : cases) {
    writeFile(file, bytes);
    JsonFileDefaults store(file);
    EXPECT_FALSE(store.object("a"));
    ASSERT_TRUE(store.loadProblem());
    EXPECT_NE(store.loadProblem()->find(aside.string()), std::string::npos) << *store.loadProblem();
    store.set("b", true);
    store.flush();
    EXPECT_EQ(JsonFileDefaults(file).object("b"), DefaultsValue(true));
  }
  for (const auto& [bytes, aside] : cases) {
    EXPECT_EQ(fs::file_size(aside), bytes.size()) << aside;
  }
  EXPECT_FALSE(JsonFileDefaults(file).loadProblem());
}

}  // namespace
}  // namespace brimlet::platform
