#include "agent/agent_links.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace brimlet::AgentLinks {
namespace {

namespace fs = std::filesystem;
using brimlet::testing::TempDir;
using brimlet::testing::writeFile;
using ::testing::ElementsAre;

TEST(LinkError, Messages) {
  EXPECT_STREQ(LinkError::unknownCommand("zoom").what(),
               "Unknown command \u201Czoom\u201D. Use frame or export.");
  EXPECT_STREQ(LinkError::unknownCommand("").what(),
               "Unknown command \u201C\u201D. Use frame or export.");
  EXPECT_STREQ(LinkError::missing("t").what(), "The link needs \u201Ct=\u2026\u201D.");
  EXPECT_STREQ(LinkError::notARecording("~/Movies/a.brimlet").what(),
               "\u201C~/Movies/a.brimlet\u201D is not a .brimlet recording Brimlet can open.");
  EXPECT_EQ(LinkError::notARecording("x").kind(), LinkError::Case::notARecording);
}

TEST(ParseLink, OnlyTheExactBrimletSchemeIsALink) {
  struct Case {
    const char* text;
    bool isLink;
  };
  const Case cases[] = {
      {"brimlet://frame?bundle=/a.brimlet", true},
      {"brimlet:frame", true},
      {"BRIMLET://frame?bundle=/a.brimlet", false},
      {"Brimlet://frame?bundle=/a.brimlet", false},
      {"https://frame?bundle=/a.brimlet", false},
      {"brimlets://frame?bundle=/a.brimlet", false},
      {"file:///a.brimlet", false},
      {"/a.brimlet", false},
      {"frame?bundle=/a.brimlet", false},
      {"", false},
      {"brimlet://fr ame?bundle=/a.brimlet", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseLink(c.text).has_value(), c.isLink) << c.text;
  }
}

TEST(ParseLink, CommandIsTheHostAsWritten) {
  struct Case {
    const char* text;
    const char* command;
  };
  const Case cases[] = {
      {"brimlet://frame?bundle=/a.brimlet", "frame"},
      {"brimlet://export", "export"},
      {"brimlet://Frame?t=1", "Frame"},
      {"brimlet://EXPORT/", "EXPORT"},
      {"brimlet://fr%61me?t=1", "fr%61me"},
      {"brimlet://user@export:8080/path?t=1", "export"},
      {"brimlet://export#part", "export"},
      {"brimlet:frame?bundle=/a.brimlet", ""},
      {"brimlet:///a.brimlet?t=1", ""},
      {"brimlet://?bundle=/a.brimlet", ""},
  };
  for (const Case& c : cases) {
    const std::optional<Link> link = parseLink(c.text);
    ASSERT_TRUE(link) << c.text;
    EXPECT_EQ(link->command, c.command) << c.text;
  }
}

TEST(ParseLink, QueryItemsAreDecodedInOrderWithBareNames) {
  const std::optional<Link> link =
      parseLink("brimlet://frame?bundle=%7E/My%20Takes/a+b.brimlet&t&t=1,2&&x=%3D%26&=v&t=3");
  ASSERT_TRUE(link);
  EXPECT_THAT(link->items,
              ElementsAre(QueryItem{"bundle", "~/My Takes/a+b.brimlet"},
                          QueryItem{"t", std::nullopt}, QueryItem{"t", "1,2"}, QueryItem{"x", "=&"},
                          QueryItem{"", "v"}, QueryItem{"t", "3"}));
  EXPECT_TRUE(parseLink("brimlet://export")->items.empty());
}

TEST(QueryValue, FirstItemOfTheNameCounts) {
  const std::vector<QueryItem> items = {
      {"bundle", "/first.brimlet"},
      {"t", std::nullopt},
      {"bundle", "/second.brimlet"},
      {"t", "1"},
      {"T", "2"},
      {"empty", ""},
  };
  EXPECT_EQ(queryValue("bundle", items), "/first.brimlet");
  EXPECT_EQ(queryValue("t", items), std::nullopt) << "a bare first item hides later values";
  EXPECT_EQ(queryValue("T", items), "2");
  EXPECT_EQ(queryValue("empty", items), "");
  EXPECT_EQ(queryValue("missing", items), std::nullopt);
}

TEST(ParseTimes, KeepsFiniteDecimalsInLinkOrder) {
  struct Case {
    const char* value;
    std::vector<double> times;
  };
  const Case cases[] = {
      {"2,1,2", {2, 1, 2}},
      {",,1,,2,", {1, 2}},
      {" 1.5 ,\t-0.25\t, +3 ", {1.5, -0.25, 3}},
      {"1,abc,2", {1, 2}},
      {"1e1,.5,5.,2E-1", {10, 0.5, 5, 0.2}},
      {",, ,\t,", {}},
      {"one,two", {}},
      {"", {}},
      {"inf,-inf,nan,NAN,infinity,0x10,1e999,-1e999", {}},
      {"1 2,3x,.,e5,1e,+,-", {}},
      {"1,2;3", {1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseTimes(c.value), c.times) << c.value;
  }
}

TEST(ExpandBundlePath, TildeOfThisUserOnly) {
  const fs::path home = "/home/me";
  EXPECT_EQ(expandBundlePath("~", home), home);
  EXPECT_EQ(expandBundlePath("~/Movies/a.brimlet", home), fs::path("/home/me/Movies/a.brimlet"));
  EXPECT_EQ(expandBundlePath("/srv/a.brimlet", home), fs::path("/srv/a.brimlet"));
  EXPECT_EQ(expandBundlePath("~root/a.brimlet", home), std::nullopt);
  EXPECT_EQ(expandBundlePath("~other", home), std::nullopt);
  EXPECT_EQ(expandBundlePath("Movies/a.brimlet", home), std::nullopt);
  EXPECT_EQ(expandBundlePath("./a.brimlet", home), std::nullopt);
  EXPECT_EQ(expandBundlePath("", home), std::nullopt);
  EXPECT_EQ(expandBundlePath("/a/~/b.brimlet", home), fs::path("/a/~/b.brimlet"));
}

class MakeRequestTest : public ::testing::Test {
 protected:
  MakeRequestTest() {
    fs::create_directories(home / "Movies" / "take.brimlet");
    writeFile(home / "Movies" / "take.brimlet" / "meta.json", "{}");
  }

  std::optional<Request> request(const std::string& link) {
    return makeRequest(*parseLink(link), home.path());
  }

  TempDir home;
};

TEST_F(MakeRequestTest, RealRecordingIsAccepted) {
  const fs::path take = fs::canonical(home / "Movies" / "take.brimlet");
  for (const std::string& bundle :
       std::vector<std::string>{"~/Movies/take.brimlet", take.string(), take.string() + "/",
                                (home / "Movies" / "x" / ".." / "take.brimlet").string()}) {
    fs::create_directories(home / "Movies" / "x");
    const std::optional<Request> r = request("brimlet://frame?t=1&bundle=" + bundle);
    ASSERT_TRUE(r) << bundle;
    EXPECT_EQ(r->recording.folder, take);
    EXPECT_EQ(r->bundleValue, bundle);
    EXPECT_EQ(r->command, "frame");
    EXPECT_EQ(r->times, "1");
    EXPECT_EQ(r->resultFile(), take / "agent" / "result.json");
  }
}

TEST_F(MakeRequestTest, AnythingButARealRecordingIsDropped) {
  const fs::path movies = home / "Movies";
  fs::create_directories(movies / "plain");
  writeFile(movies / "plain" / "meta.json", "{}");
  fs::create_directories(movies / "empty.brimlet");
  fs::create_directories(movies / "metadir.brimlet" / "meta.json");
  fs::create_directories(movies / "metalink.brimlet");
  fs::create_symlink(movies / "take.brimlet" / "meta.json",
                     movies / "metalink.brimlet" / "meta.json");
  fs::create_symlink(movies / "plain", movies / "linked.brimlet");
  writeFile(movies / "file.brimlet", "");
  fs::create_directories(movies / "take.brimlet" / "inner");
  for (const std::string& bundle : std::vector<std::string>{
           "",
           "Movies/take.brimlet",
           "~" + home.path().filename().string() + "/Movies/take.brimlet",
           (movies / "plain").string(),
           (movies / "empty.brimlet").string(),
           (movies / "metadir.brimlet").string(),
           (movies / "metalink.brimlet").string(),
           (movies / "linked.brimlet").string(),
           (movies / "file.brimlet").string(),
           (movies / "missing.brimlet").string(),
           (movies / "take.brimlet" / "inner").string(),
           (movies / ".brimlet").string(),
       }) {
    EXPECT_FALSE(request("brimlet://frame?t=1&bundle=" + bundle)) << bundle;
  }
  EXPECT_FALSE(request("brimlet://frame?t=1"));
  EXPECT_FALSE(request("brimlet://frame?bundle&bundle=~/Movies/take.brimlet"));
  EXPECT_TRUE(request("brimlet://frame?bundle=~/Movies/take.brimlet&bundle"));
}

TEST_F(MakeRequestTest, ADroppedLinkSaysWhy) {
  const fs::path movies = home / "Movies";
  fs::create_directories(movies / "plain");
  fs::create_directories(movies / "empty.brimlet");
  fs::create_symlink(movies / "plain", movies / "linked.brimlet");
  const struct {
    std::string query;
    std::string why;
  } cases[] = {
      {"t=1", "the link names no recording (no \"bundle=\")"},
      {"bundle=Movies/take.brimlet", "\"Movies/take.brimlet\" is not an absolute path"},
      {"bundle=" + (movies / "plain").string(),
       "\"" + (movies / "plain").string() +
           "\" is not a recording folder (a folder named *.brimlet)"},
      {"bundle=" + (movies / "linked.brimlet").string(),
       "\"" + (movies / "linked.brimlet").string() + "\" leads to " +
           fs::canonical(movies / "plain").string() + ", which is not a recording folder"},
      {"bundle=" + (movies / "empty.brimlet").string() + "/",
       "\"" + (movies / "empty.brimlet").string() +
           "/\" holds no meta.json, so it is not a recording"},
      // Lexically a recording, but the folder on the way is missing.
      {"bundle=" + (movies / "x" / ".." / "empty.brimlet").string(),
       "\"" + (movies / "x" / ".." / "empty.brimlet").string() +
           "\" cannot be followed to a folder: No such file or directory"},
      {"bundle=" + (movies / "take%00.brimlet").string(),
       "\"" + (movies / "take%00.brimlet").string() +
           "\" holds a zero byte (%00), which no path may hold"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(makeRequest(*parseLink("brimlet://frame?" + c.query), home.path(), &why));
    EXPECT_EQ(why, c.why) << c.query;
  }
}

}  // namespace
}  // namespace brimlet::AgentLinks
