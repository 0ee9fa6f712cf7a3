#include "agent/agent_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "fake_exporter.h"
#include "support/temp_dir.h"
#include "tree_snapshot.h"

namespace brimlet::AgentLinks {
namespace {

namespace fs = std::filesystem;
using brimlet::testing::FakeExporter;
using brimlet::testing::readFile;
using brimlet::testing::snapshotTree;
using brimlet::testing::TempDir;
using brimlet::testing::writeFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(ResultCoding, SortedPrettyKeysAndWholeSecondDate) {
  Result result;
  result.command = "frame";
  result.ok = true;
  result.files = {"/m/a.brimlet/agent/frame-1.00.png", "/m/a.brimlet/agent/frame-2.00.png"};
  result.finishedAt = *parseIsoDate("2025-03-14T09:26:53Z");
  EXPECT_EQ(result.encode(),
            "{\n"
            "  \"command\" : \"frame\",\n"
            "  \"files\" : [\n"
            "    \"\\/m\\/a.brimlet\\/agent\\/frame-1.00.png\",\n"
            "    \"\\/m\\/a.brimlet\\/agent\\/frame-2.00.png\"\n"
            "  ],\n"
            "  \"finishedAt\" : \"2025-03-14T09:26:53Z\",\n"
            "  \"ok\" : true\n"
            "}");

  Result failed;
  failed.command = "";
  failed.error = "Unknown command \u201C\u201D. Use frame or export.";
  failed.finishedAt = result.finishedAt;
  const JsonValue json = parseJson(failed.encode());
  EXPECT_EQ(json.size(), 5u);
  EXPECT_EQ(json["error"], *failed.error);
  EXPECT_EQ(json["files"], JsonValue::array());
  EXPECT_EQ(decodeJson<Result>(failed.encode()), failed);
  EXPECT_EQ(decodeJson<Result>(result.encode()), result);
}

class CommandTest : public ::testing::Test {
 protected:
  CommandTest() {
    fs::create_directories(take);
    writeFile(take / "meta.json", R"({"duration":10})");
    take = fs::canonical(take);
  }

  std::optional<Result> run(const std::string& link) {
    return handleNow(link, root.path(), exporter);
  }
  std::string frameLink(const std::string& times) {
    return "brimlet://frame?bundle=" + take.string() + "&t=" + times;
  }
  std::string exportLink() { return "brimlet://export?bundle=" + take.string(); }

  JsonValue resultJson() { return parseJson(readFile(take / "agent" / "result.json")); }

  TempDir root;
  fs::path take = root / "take.brimlet";
  FakeExporter exporter;
};

TEST_F(CommandTest, FrameWritesOneStillPerDistinctTime) {
  const auto before = std::chrono::system_clock::now();
  run(frameLink("2,1,2"));
  ASSERT_EQ(exporter.frameCalls.size(), 1u);
  EXPECT_EQ(exporter.frameCalls[0], (std::vector<double>{2, 1, 2}));

  const JsonValue json = resultJson();
  EXPECT_EQ(json["command"], "frame");
  EXPECT_EQ(json["ok"], true);
  EXPECT_FALSE(json.contains("error"));
  EXPECT_EQ(json["files"], JsonValue::array({(take / "agent" / "frame-1.00.png").string(),
                                             (take / "agent" / "frame-2.00.png").string()}));
  const std::optional<Date> finished = parseIsoDate(json["finishedAt"].get<std::string>());
  ASSERT_TRUE(finished);
  EXPECT_GE(*finished, std::chrono::floor<std::chrono::seconds>(before));
  EXPECT_TRUE(fs::exists(take / "agent" / "frame-1.00.png"));
}

TEST_F(CommandTest, LinkErrorsAreReported) {
  struct Case {
    std::string link;
    std::string command;
    std::string error;
  };
  const std::string bundle = "bundle=" + take.string();
  const Case cases[] = {
      {frameLink(",, ,"), "frame", "The link needs \u201Ct=\u2026\u201D."},
      {frameLink("one,two"), "frame", "The link needs \u201Ct=\u2026\u201D."},
      {frameLink("inf,nan"), "frame", "The link needs \u201Ct=\u2026\u201D."},
      {"brimlet://frame?" + bundle, "frame", "The link needs \u201Ct=\u2026\u201D."},
      {"brimlet://frame?t&" + bundle + "&t=1", "frame", "The link needs \u201Ct=\u2026\u201D."},
      {"brimlet://Frame?t=1&" + bundle, "Frame",
       "Unknown command \u201CFrame\u201D. Use frame or export."},
      {"brimlet://zoom?" + bundle, "zoom",
       "Unknown command \u201Czoom\u201D. Use frame or export."},
      {"brimlet:?" + bundle, "", "Unknown command \u201C\u201D. Use frame or export."},
  };
  for (const Case& c : cases) {
    run(c.link);
    const JsonValue json = resultJson();
    EXPECT_EQ(json["command"], c.command) << c.link;
    EXPECT_EQ(json["ok"], false) << c.link;
    EXPECT_EQ(json["files"], JsonValue::array()) << c.link;
    EXPECT_EQ(json["error"], c.error) << c.link;
  }
  EXPECT_TRUE(exporter.frameCalls.empty());
  EXPECT_TRUE(exporter.fileCalls.empty());
}

TEST_F(CommandTest, TimesAreBoundedAndWordsDropped) {
  run(frameLink("1,word,2"));
  ASSERT_EQ(exporter.frameCalls.size(), 1u);
  EXPECT_EQ(exporter.frameCalls[0], (std::vector<double>{1, 2}));
  EXPECT_EQ(resultJson()["ok"], true);

  std::string many;
  for (std::size_t i = 0; i <= maxFrameTimes; ++i) many += std::to_string(i % 10) + ",";
  run(frameLink(many));
  EXPECT_EQ(exporter.frameCalls.size(), 1u);
  EXPECT_EQ(resultJson()["ok"], false);
  EXPECT_EQ(resultJson()["error"], LinkError::tooManyTimes().what());
}

TEST_F(CommandTest, FrameFailureCarriesTheExportersMessage) {
  exporter.failure = "The recording has no video track.";
  run(frameLink("1"));
  EXPECT_EQ(resultJson()["error"], "The recording has no video track.");
  EXPECT_EQ(resultJson()["files"], JsonValue::array());
}

TEST_F(CommandTest, ExportChoosesTheContainerFromTheEdit) {
  run(exportLink() + "&t=5");
  ASSERT_EQ(exporter.fileCalls.size(), 1u);
  EXPECT_EQ(exporter.fileCalls[0].container, ExportFileKind::mp4);
  EXPECT_EQ(exporter.fileCalls[0].recording, take);
  EXPECT_EQ(readFile(take / "agent" / "export.mp4"), "mp4 #1");
  EXPECT_EQ(resultJson()["files"], JsonValue::array({(take / "agent" / "export.mp4").string()}));
  EXPECT_EQ(resultJson()["ok"], true);

  writeFile(take / "edit.json", R"({"version":1,"format":"gif"})");
  run(exportLink());
  EXPECT_EQ(exporter.fileCalls[1].container, ExportFileKind::gif);
  EXPECT_EQ(readFile(take / "agent" / "export.gif"), "gif #1");
  EXPECT_EQ(readFile(take / "agent" / "export.mp4"), "mp4 #1") << "older export stays";
  EXPECT_EQ(resultJson()["files"], JsonValue::array({(take / "agent" / "export.gif").string()}));

  writeFile(take / "edit.json", R"({"version":1,"format":"9:16"})");
  exporter.exportNumber = 2;
  run(exportLink());
  EXPECT_EQ(readFile(take / "agent" / "export.mp4"), "mp4 #2") << "a second export replaces";
  for (const auto& entry : fs::directory_iterator(take / "agent")) {
    EXPECT_THAT(entry.path().filename().string(), ::testing::Not(StartsWith(".export")));
  }
}

TEST_F(CommandTest, BrokenEditReportsTheReadersMessageAndExportsNothing) {
  writeFile(take / "edit.json", "{ not json");
  run(exportLink());
  EXPECT_TRUE(exporter.fileCalls.empty());
  EXPECT_EQ(resultJson()["ok"], false);
  EXPECT_THAT(resultJson()["error"].get<std::string>(), StartsWith("edit.json cannot be read: "));
  EXPECT_FALSE(fs::exists(take / "agent" / "export.mp4"));

  writeFile(take / "edit.json", R"({"version":2,"format":"gif"})");
  run(exportLink());
  EXPECT_TRUE(exporter.fileCalls.empty());
  EXPECT_EQ(resultJson()["error"], "edit.json has version 2, which needs a newer Brimlet.");
}

TEST_F(CommandTest, FailedExportKeepsThePreviousOneAndLeavesNoTemporaryFile) {
  run(exportLink());
  exporter.failure = "Export failed: the disk is full";
  run(exportLink());
  EXPECT_EQ(readFile(take / "agent" / "export.mp4"), "mp4 #1");
  EXPECT_EQ(resultJson()["error"], "Export failed: the disk is full");
  EXPECT_EQ(resultJson()["files"], JsonValue::array());
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(take / "agent")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, ElementsAre("export.mp4", "result.json"));

  exporter.failure.reset();
  run(exportLink());
  EXPECT_FALSE(resultJson().contains("error")) << "each result file is written whole";
}

TEST_F(CommandTest, OlderResultIsRemovedOnlyByALinkThatGetsThrough) {
  run(frameLink("1"));
  const std::string first = readFile(take / "agent" / "result.json");
  run("brimlet://frame?t=1");
  run("brimlet://frame?bundle&bundle=" + take.string());
  run("http://frame?t=1&bundle=" + take.string());
  EXPECT_EQ(readFile(take / "agent" / "result.json"), first);

  fs::remove(take / "agent" / "result.json");
  fs::create_directories(take / "agent" / "result.json" / "inside");
  const std::optional<Result> result = run(frameLink("1"));
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->ok) << "a result that cannot be written is left out";
}

// Links that name anything but a real recording, or whose agent folder leads
// elsewhere, must not create, write or remove anything.
TEST_F(CommandTest, UnsafeLinksChangeNothingOnDisk) {
  const fs::path outside = root / "outside";
  fs::create_directories(outside);
  writeFile(outside / "result.json", "keep");
  writeFile(outside / "export.mp4", "keep");
  fs::create_directories(root / "plain");
  writeFile(root / "plain" / "meta.json", "{}");
  fs::create_directories(root / "nometa.brimlet");
  fs::create_symlink(root / "plain", root / "link.brimlet");
  fs::create_directories(root / "linkedmeta.brimlet");
  fs::create_symlink(take / "meta.json", root / "linkedmeta.brimlet" / "meta.json");
  fs::create_directories(root / "linkedagent.brimlet");
  writeFile(root / "linkedagent.brimlet" / "meta.json", "{}");
  fs::create_symlink(outside, root / "linkedagent.brimlet" / "agent");
  fs::create_directories(root / "fileagent.brimlet");
  writeFile(root / "fileagent.brimlet" / "meta.json", "{}");
  writeFile(root / "fileagent.brimlet" / "agent", "not a folder");
  fs::create_directories(root / "dangling.brimlet");
  writeFile(root / "dangling.brimlet" / "meta.json", "{}");
  fs::create_symlink(root / "nowhere", root / "dangling.brimlet" / "agent");

  const std::string r = root.path().string();
  const std::string links[] = {
      "file://" + take.string(),
      "brimlet://export?bundle=" + r + "/plain",
      "brimlet://export?bundle=" + r + "/nometa.brimlet",
      "brimlet://export?bundle=" + r + "/link.brimlet",
      "brimlet://export?bundle=" + r + "/linkedmeta.brimlet",
      "brimlet://export?bundle=" + r + "/linkedagent.brimlet",
      "brimlet://frame?t=1&bundle=" + r + "/linkedagent.brimlet",
      "brimlet://zoom?bundle=" + r + "/linkedagent.brimlet",
      "brimlet://export?bundle=" + r + "/fileagent.brimlet",
      "brimlet://export?bundle=" + r + "/dangling.brimlet",
      "brimlet://export?bundle=" + r + "/missing.brimlet",
      "brimlet://export?bundle=" + r + "/outside",
      "brimlet://export?bundle=take.brimlet",
      "brimlet://export?bundle=~nobody/take.brimlet",
      "brimlet://export?bundle=~/plain",
      "brimlet://export?bundle=" + r + "/take.brimlet/meta.json",
      "brimlet://export?bundle=" + r + "/%00.brimlet",
  };
  const auto before = snapshotTree(root.path());
  for (const std::string& link : links) {
    EXPECT_FALSE(run(link)) << link;
    EXPECT_EQ(snapshotTree(root.path()), before) << link;
  }
  EXPECT_TRUE(exporter.frameCalls.empty());
  EXPECT_TRUE(exporter.fileCalls.empty());
}

}  // namespace
}  // namespace brimlet::AgentLinks
