// The agent commands with the real exporter, on generated recordings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>

#include "agent/agent_commands.h"
#include "support/temp_dir.h"
#include "tools/recording_fixture.h"

namespace brimlet::AgentLinks {
namespace {

namespace fs = std::filesystem;
using brimlet::testing::readFile;
using brimlet::testing::TempDir;
using brimlet::testing::writeFile;
using ::testing::StartsWith;

class AgentExportTest : public ::testing::Test {
 protected:
  AgentExportTest() { take = makeTake("take.brimlet", 90); }

  // A take of `frames` frames at 30 per second.
  fs::path makeTake(const std::string& name, int frames) {
    fixtures::FixtureRecording recording;
    recording.screen = {320, 180, 30, frames};
    recording.clickTimes = {frames / 60.0};
    return fs::canonical(fixtures::writeFixtureRecording(root / name, recording).folder);
  }

  Result run(const std::string& command, const std::string& query = {}) {
    const std::optional<Result> result = handleNow(
        "brimlet://" + command + "?bundle=" + take.string() + query, root.path(), *exporter);
    EXPECT_TRUE(result);
    EXPECT_EQ(parseJson(readFile(take / "agent" / "result.json")),
              parseJson(result ? result->encode() : "{}"));
    return result.value_or(Result{});
  }

  TempDir root;
  fs::path take;
  std::shared_ptr<AgentExporter> exporter = makeAgentExporter();
};

TEST_F(AgentExportTest, FrameWritesTheDistinctTimesInOrder) {
  const Result result = run("frame", "&t=2,1,2");
  ASSERT_TRUE(result.ok) << result.error.value_or("");
  EXPECT_EQ(result.files, (std::vector<std::string>{(take / "agent" / "frame-1.00.png").string(),
                                                    (take / "agent" / "frame-2.00.png").string()}));
  for (const std::string& file : result.files) {
    const QImage picture(QString::fromStdString(file));
    EXPECT_EQ(picture.size(), QSize(1920, 1080)) << file;
  }
}

TEST_F(AgentExportTest, ExportWritesTheEditsContainer) {
  take = makeTake("short.brimlet", 20);
  Result result = run("export");
  ASSERT_TRUE(result.ok) << result.error.value_or("");
  EXPECT_EQ(result.files, std::vector<std::string>{(take / "agent" / "export.mp4").string()});
  EXPECT_EQ(readFile(take / "agent" / "export.mp4").substr(4, 4), "ftyp");

  writeFile(take / "edit.json", R"({"version":1,"format":"gif"})");
  result = run("export");
  ASSERT_TRUE(result.ok) << result.error.value_or("");
  EXPECT_EQ(result.files, std::vector<std::string>{(take / "agent" / "export.gif").string()});
  EXPECT_EQ(readFile(take / "agent" / "export.gif").substr(0, 6), "GIF89a");
  EXPECT_TRUE(fs::exists(take / "agent" / "export.mp4"));
}

TEST_F(AgentExportTest, BrokenEditReportsTheReadersMessage) {
  writeFile(take / "edit.json", R"({"version":1,"zooms":[{"end":2}]})");
  const Result result = run("export");
  EXPECT_FALSE(result.ok);
  EXPECT_THAT(result.error.value_or(""), StartsWith("edit.json cannot be read: zooms"));
  EXPECT_FALSE(fs::exists(take / "agent" / "export.mp4"));

  EXPECT_THAT(run("frame", "&t=1").error.value_or(""), StartsWith("edit.json cannot be read: "));
}

}  // namespace
}  // namespace brimlet::AgentLinks
