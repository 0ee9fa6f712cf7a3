#include "agent/agent_link_runner.h"

#include "base/work_pools.h"
#include "support/event_loop_wait.h"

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

// Counts the runs under way per recording and overall, holding each one for
// a moment so that runs that may overlap do.
class SlowExporter : public testing::FakeExporter {
 public:
  void exportFile(const RecordingBundle& recording, const fs::path& output,
                  const std::optional<RecordingEdit>& edit) override {
    began(recording);
    FakeExporter::exportFile(recording, output, edit);
    ended(recording);
  }

  std::vector<fs::path> exportFrames(const RecordingBundle& recording,
                                     const std::vector<double>& times,
                                     const fs::path& folder) override {
    began(recording);
    std::vector<fs::path> written = FakeExporter::exportFrames(recording, times, folder);
    ended(recording);
    return written;
  }

  void began(const RecordingBundle& recording) {
    {
      std::lock_guard lock(countMutex);
      const int now = ++running[recording.folder];
      maxPerRecording = std::max(maxPerRecording, now);
      maxOverall = std::max(maxOverall, ++overall);
      order.push_back(recording.folder.filename().string() + " " + std::to_string(order.size()));
      events.push_back("+" + recording.folder.stem().string());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }

  void ended(const RecordingBundle& recording) {
    std::lock_guard lock(countMutex);
    --running[recording.folder];
    --overall;
    events.push_back("-" + recording.folder.stem().string());
  }

  // The position of `event` in `events`.
  std::ptrdiff_t when(const std::string& event) {
    std::lock_guard lock(countMutex);
    return std::find(events.begin(), events.end(), event) - events.begin();
  }

  std::mutex countMutex;  // guards the counters below
  std::map<fs::path, int> running;
  int overall = 0;
  int maxPerRecording = 0;
  int maxOverall = 0;
  std::vector<std::string> order;
  // "+take" when a run of take begins, "-take" when it ends.
  std::vector<std::string> events;
};

fs::path makeTake(const TempDir& root, const std::string& name) {
  const fs::path take = root / name;
  fs::create_directories(take);
  writeFile(take / "meta.json", "{}");
  return fs::canonical(take);
}

// Runs the event loop until the runner is idle, for at most ten seconds.
bool waitUntilIdle(AgentLinkRunner& runner) {
  return testing::runEventLoopUntil([&] { return runner.isIdle(); }, 10);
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
                root.path().string() + "\": \"" + root.path().string() +
                "\" is not a recording folder (a folder named *.brimlet)\n"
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
  AgentLinkRunner runner(exporter, root.path(), AgentJobLimits{4, std::uint64_t{1} << 40});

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

TEST(AgentLinkRunner, RunsNoMoreAtOnceThanTheMachineHoldsInArrivalOrder) {
  constexpr std::uint64_t lots = std::uint64_t{1} << 40;
  struct Case {
    AgentJobLimits limits;
    std::vector<std::string> commands;
    int mostAtOnce;
  };
  const std::vector<Case> cases = {
      // One core: one run at a time, exports and stills alike.
      {{1, lots}, {"export", "frame", "export", "frame", "export"}, 1},
      // An export takes half the cores: two of them fill four.
      {{4, lots}, {"export", "export", "export", "export", "export", "export"}, 2},
      // Memory for one export, though the cores would hold two.
      {{64, AgentJobLimits::exportMemoryBytes + 1}, {"export", "export", "export"}, 1},
      // Stills are charged a core each.
      {{3, lots}, {"frame", "frame", "frame", "frame", "frame", "frame", "frame"}, 3},
  };
  for (const Case& test : cases) {
    TempDir root;
    auto exporter = std::make_shared<SlowExporter>();
    AgentLinkRunner runner(exporter, root.path(), test.limits);
    std::vector<fs::path> takes;
    for (std::size_t i = 0; i < test.commands.size(); ++i) {
      takes.push_back(makeTake(root, "take" + std::to_string(i) + ".brimlet"));
      runner.handle(QString::fromStdString("brimlet://" + test.commands[i] +
                                           "?t=1&bundle=" + takes.back().string()));
    }
    ASSERT_TRUE(waitUntilIdle(runner));
    EXPECT_EQ(exporter->maxOverall, test.mostAtOnce) << test.limits.cores;
    for (const fs::path& take : takes) {
      EXPECT_EQ(parseJson(readFile(take / "agent" / "result.json"))["ok"], true) << take;
    }
    if (test.mostAtOnce == 1) {
      std::vector<std::string> arrival;
      for (std::size_t i = 0; i < takes.size(); ++i) {
        arrival.push_back(takes[i].filename().string() + " " + std::to_string(i));
      }
      EXPECT_EQ(exporter->order, arrival);
    }
  }
}

TEST(AgentLinkRunner, ARunWaitingForRoomIsOvertakenByNone) {
  TempDir root;
  auto exporter = std::make_shared<SlowExporter>();
  // Memory for one export and a still beside it, not for two exports.
  AgentLinkRunner runner(
      exporter, root.path(),
      AgentJobLimits{64, AgentJobLimits::exportMemoryBytes + AgentJobLimits::frameMemoryBytes});
  const std::vector<std::string> commands = {"export", "export", "frame"};
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const fs::path take = makeTake(root, "take" + std::to_string(i) + ".brimlet");
    runner.handle(
        QString::fromStdString("brimlet://" + commands[i] + "?t=1&bundle=" + take.string()));
  }
  ASSERT_TRUE(waitUntilIdle(runner));
  // The still would fit beside the first export, but the second came first.
  EXPECT_LT(exporter->when("-take0"), exporter->when("+take1"));
  EXPECT_LT(exporter->when("-take0"), exporter->when("+take2"));
  EXPECT_EQ(exporter->maxOverall, 2) << "the still runs beside the second export";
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
