#include "agent/agent_link_runner.h"

#include "base/work_pools.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>

#include "fake_exporter.h"
#include "model/json_coding.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;
using brimlet::testing::readFile;
using brimlet::testing::TempDir;
using brimlet::testing::writeFile;

// Counts the exports under way per recording and overall, holding each one
// for a moment so that runs that may overlap do.
class SlowExporter : public testing::FakeExporter {
 public:
  void exportFile(const RecordingBundle& recording, const fs::path& output,
                  const std::optional<RecordingEdit>& edit) override {
    {
      std::lock_guard lock(countMutex);
      const int now = ++running[recording.folder];
      maxPerRecording = std::max(maxPerRecording, now);
      maxOverall = std::max(maxOverall, ++overall);
      order.push_back(recording.folder.filename().string() + " " + std::to_string(order.size()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    FakeExporter::exportFile(recording, output, edit);
    std::lock_guard lock(countMutex);
    --running[recording.folder];
    --overall;
  }

  std::mutex countMutex;  // guards the counters below
  std::map<fs::path, int> running;
  int overall = 0;
  int maxPerRecording = 0;
  int maxOverall = 0;
  std::vector<std::string> order;
};

fs::path makeTake(const TempDir& root, const std::string& name) {
  const fs::path take = root / name;
  fs::create_directories(take);
  writeFile(take / "meta.json", "{}");
  return fs::canonical(take);
}

// Runs the event loop until the runner is idle, for at most ten seconds.
bool waitUntilIdle(AgentLinkRunner& runner) {
  if (runner.isIdle()) return true;
  QEventLoop loop;
  QObject::connect(&runner, &AgentLinkRunner::becameIdle, &loop, &QEventLoop::quit);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  return runner.isIdle();
}

// Standard error, as written while `run` runs.
std::string standardErrorOf(const std::function<void()>& run) {
  TempDir dir;
  const fs::path file = dir / "stderr";
  std::fflush(stderr);
  const int saved = ::dup(2);
  const int capture = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(capture, 2);
  ::close(capture);
  run();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  return readFile(file);
}

TEST(AgentLinkRunner, EveryDroppedLinkLeavesOneLineSayingWhy) {
  TempDir root;
  const fs::path take = makeTake(root, "a.brimlet");
  fs::create_symlink(root.path(), take / "agent");
  auto exporter = std::make_shared<SlowExporter>();
  const std::string log = standardErrorOf([&] {
    AgentLinkRunner runner(exporter, root.path());
    runner.handle("https://example.com/");
    runner.handle(QString::fromStdString("brimlet://frame?t=1&bundle=" + root.path().string()));
    runner.handle(QString::fromStdString("brimlet://frame?t=1&bundle=" + take.string()));
    EXPECT_TRUE(waitUntilIdle(runner));
  });
  EXPECT_EQ(log,
            "brimlet: dropped the link \"https://example.com/\": not a brimlet link\n"
            "brimlet: dropped the link \"brimlet://frame?t=1&bundle=" +
                root.path().string() + "\": " + root.path().string() +
                " is not a recording folder (a folder named *.brimlet)\n"
                "brimlet: dropped the link \"brimlet://frame?bundle=" +
                take.string() + "\": " + (take / "agent").string() +
                " is a link or a file, not a folder; nothing is written through it\n");
  EXPECT_TRUE(exporter->order.empty());
}

TEST(AgentLinkRunner, RunsLinksOfOneRecordingOneAfterTheOther) {
  TempDir root;
  const fs::path a = makeTake(root, "a.brimlet");
  const fs::path b = makeTake(root, "b.brimlet");
  auto exporter = std::make_shared<SlowExporter>();
  AgentLinkRunner runner(exporter, root.path());

  for (int i = 0; i < 3; ++i) {
    runner.handle(QString::fromStdString("brimlet://export?bundle=" + a.string()));
  }
  // The same recording through another path shares the queue.
  runner.handle(QString::fromStdString("brimlet://export?bundle=~/a.brimlet/"));
  runner.handle(QString::fromStdString("brimlet://export?bundle=" + b.string()));
  runner.handle(QStringLiteral("brimlet://export?bundle=/nowhere.brimlet"));
  EXPECT_FALSE(runner.isIdle());
  ASSERT_TRUE(waitUntilIdle(runner));

  EXPECT_EQ(exporter->fileCalls.size(), 5u);
  EXPECT_EQ(exporter->maxPerRecording, 1);
  EXPECT_EQ(exporter->maxOverall, 2) << "different recordings run side by side";
  EXPECT_EQ(parseJson(readFile(a / "agent" / "result.json"))["ok"], true);
  EXPECT_EQ(parseJson(readFile(b / "agent" / "result.json"))["ok"], true);
}

// Closing never waits on the main thread: the run under way ends by itself,
// and the program's end waits for it.
TEST(AgentLinkRunner, DestroyingDropsTheQueuedRunsAndLetsTheOneUnderWayEnd) {
  TempDir root;
  const fs::path a = makeTake(root, "a.brimlet");
  auto exporter = std::make_shared<SlowExporter>();
  {
    AgentLinkRunner runner(exporter, root.path());
    runner.handle(QString::fromStdString("brimlet://export?bundle=" + a.string()));
    runner.handle(QString::fromStdString("brimlet://export?bundle=" + a.string()));
  }
  EXPECT_TRUE(shutDownWorkPools(std::chrono::seconds(30)));
  EXPECT_EQ(exporter->fileCalls.size(), 1u) << "queued runs are dropped";
  EXPECT_TRUE(fs::exists(a / "agent" / "result.json"));
}

}  // namespace
}  // namespace brimlet
