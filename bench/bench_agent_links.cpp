// Measures what a burst of agent links costs the running program: one
// process with the program's allocator setting, one link runner with the
// machine's limits, the real exporter, and copies of one generated take
// (2880 x 1800 at 60 fps with a key frame every second, default 3 s), one
// copy per link so that every link has its own result.json to check.
//   1. one export link alone: its peak resident size, the reference;
//   2. 20 export links at once, for 20 recordings: their peak against the
//      reference (the aim: at most 2x);
//   3. 200 mixed links (every tenth an export, the others three stills each)
//      sent over 10 s: when the last one ends, and whether every result.json
//      was written and says ok;
//   4. the resident size 30 s after the last link against the size before
//      the bursts, after the first export (the aim: within 100 MB).
// Peaks come from the kernel's high-water mark (VmHWM), reset before each
// phase; the most threads are sampled every 20 ms.
//
// Usage: bench_agent_links [--seconds N] [--folder DIR] [--burst N] [--links N]
//                          [--every N] [--settle SECONDS] [--trace]
//   --every N: every Nth mixed link is an export (0: none).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "agent/agent_exporter.h"
#include "agent/agent_link_runner.h"
#include "base/cpu_count.h"
#include "bench_export_take.h"
#include "model/json_coding.h"
#include "platform/usable_memory.h"

namespace {

namespace fs = std::filesystem;
using namespace brimlet;

// --trace: the resident size and threads once a second while links run.
bool trace = false;

// A number from /proc/self/status ("VmHWM", "VmRSS" in kB, "Threads").
long statusValue(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(name) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
  }
  return -1;
}

double residentMB() { return static_cast<double>(statusValue("VmRSS")) / 1024.0; }
double peakMB() { return static_cast<double>(statusValue("VmHWM")) / 1024.0; }

// Lets the high-water mark start again from the present size.
void resetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// A copy of `take` at `copy`: the files linked, not copied, and the agent
// folder left out.
void linkCopy(const fs::path& take, const fs::path& copy) {
  fs::remove_all(copy);
  for (const auto& entry : fs::recursive_directory_iterator(take)) {
    const fs::path relative = entry.path().lexically_relative(take);
    if (*relative.begin() == "agent") continue;
    if (entry.is_directory()) {
      fs::create_directories(copy / relative);
    } else {
      fs::create_directories((copy / relative).parent_path());
      fs::create_hard_link(entry.path(), copy / relative);
    }
  }
}

struct Phase {
  double seconds = 0;
  double peak = 0;
  long threads = 0;
};

// Sends `links` (one every `spacing`), runs the event loop until the runner is
// idle, and measures.
Phase runLinks(AgentLinkRunner& runner, const std::vector<std::string>& links,
               std::chrono::milliseconds spacing) {
  resetPeak();
  Phase phase;
  QElapsedTimer clock;
  clock.start();
  std::size_t sent = 0;
  QEventLoop loop;
  QTimer sampler;
  qint64 traced = 0;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    phase.threads = std::max(phase.threads, statusValue("Threads"));
    if (trace && clock.elapsed() >= traced) {
      std::printf("  %5.1f s: resident %.0f MB, %ld threads\n",
                  static_cast<double>(clock.elapsed()) / 1000.0, residentMB(),
                  statusValue("Threads"));
      traced += 1000;
    }
    if (sent == links.size() && runner.isIdle()) loop.quit();
  });
  sampler.start(20);
  QTimer sender;
  QObject::connect(&sender, &QTimer::timeout, [&] {
    if (sent < links.size()) runner.handle(QString::fromStdString(links[sent++]));
    if (sent == links.size()) sender.stop();
  });
  if (spacing.count() == 0) {
    for (const std::string& link : links) runner.handle(QString::fromStdString(link));
    sent = links.size();
  } else {
    sender.start(static_cast<int>(spacing.count()));
  }
  loop.exec();
  phase.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
  phase.peak = peakMB();
  return phase;
}

// How many of `takes` hold a result.json that says ok.
int okResults(const std::vector<fs::path>& takes) {
  int ok = 0;
  for (const fs::path& take : takes) {
    try {
      if (parseJson(platform::readFile(take / "agent" / "result.json"))["ok"] == true) ++ok;
    } catch (const std::exception&) {
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // As the program does.
  platform::returnLargeBlocksAtOnce();
  QGuiApplication app(argc, argv);
  int seconds = 3;
  int mixedLinks = 200;
  double settle = 30;
  int burst = 20;
  int every = 10;
  fs::path folder = fs::temp_directory_path() / "brimlet-bench-agent-links";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--trace") == 0) trace = true;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--folder") == 0) folder = argv[i + 1];
    if (std::strcmp(argv[i], "--links") == 0) mixedLinks = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--settle") == 0) settle = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--burst") == 0) burst = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--every") == 0) every = std::atoi(argv[i + 1]);
  }
  fs::create_directories(folder);
  // A key frame every second, as the recorder writes them.
  const RecordingBundle take =
      bench::makeTake(folder / ("take-" + std::to_string(seconds) + "s-key-1s.brimlet"), seconds,
                      2880, 1800, 60, 1.0);
  platform::writeFileAtomically(take.editFile(),
                                RecordingEdit::encodeJSON(bench::benchEdit(OutputFormat::wide)));
  std::vector<fs::path> copies;
  for (int i = 0; i < std::max(burst, mixedLinks) + 1; ++i) {
    copies.push_back(folder / "copies" / ("copy-" + std::to_string(i) + ".brimlet"));
    linkCopy(take.folder, copies.back());
  }
  const auto exportLink = [](const fs::path& recording) {
    return "brimlet://export?bundle=" + recording.string();
  };
  const auto frameLink = [](const fs::path& recording) {
    return "brimlet://frame?t=0.5,1.5,2.5&bundle=" + recording.string();
  };

  std::printf("machine: %d usable cores, %.1f GB usable memory\n", usableCpuCount(),
              static_cast<double>(platform::usableMemoryBytes()) / (1 << 30));
  std::printf("resident before any link: %.0f MB\n", residentMB());
  AgentLinkRunner runner(makeAgentExporter(), folder);

  const Phase one = runLinks(runner, {exportLink(copies[0])}, std::chrono::milliseconds(0));
  std::printf("one export link: peak %.0f MB, %.1f s, at most %ld threads\n", one.peak, one.seconds,
              one.threads);
  const double before = residentMB();

  std::vector<std::string> exports;
  std::vector<fs::path> burstTakes(copies.begin() + 1, copies.begin() + 1 + burst);
  for (const fs::path& copy : burstTakes) exports.push_back(exportLink(copy));
  const Phase twenty = runLinks(runner, exports, std::chrono::milliseconds(0));
  std::printf(
      "%d export links at once: peak %.0f MB = %.2fx the peak of one (aim: at most 2x), "
      "%.1f s, at most %ld threads, %d of %d result.json ok\n",
      burst, twenty.peak, twenty.peak / one.peak, twenty.seconds, twenty.threads,
      okResults(burstTakes), burst);

  std::vector<std::string> mixed;
  std::vector<fs::path> mixedTakes(copies.begin() + 1, copies.begin() + 1 + mixedLinks);
  for (std::size_t i = 0; i < mixedTakes.size(); ++i) {
    fs::remove_all(mixedTakes[i] / "agent");
    mixed.push_back(every > 0 && i % every == 0 ? exportLink(mixedTakes[i])
                                                : frameLink(mixedTakes[i]));
  }
  const auto spacing = std::chrono::milliseconds(10000 / std::max(1, mixedLinks));
  const Phase burstMixed = runLinks(runner, mixed, spacing);
  std::printf(
      "%d mixed links sent over %.1f s: the last ended after %.1f s, peak %.0f MB, at "
      "most %ld threads, %d of %d result.json written and ok\n",
      mixedLinks, static_cast<double>(spacing.count() * mixedLinks) / 1000.0, burstMixed.seconds,
      burstMixed.peak, burstMixed.threads, okResults(mixedTakes), mixedLinks);

  QEventLoop idle;
  QTimer::singleShot(static_cast<int>(settle * 1000), &idle, &QEventLoop::quit);
  idle.exec();
  const double after = residentMB();
  std::printf(
      "resident after the first export %.0f MB, %.0f s after the last link %.0f MB: "
      "%+.0f MB (aim: within 100 MB)\n",
      before, settle, after, after - before);
  return 0;
}
