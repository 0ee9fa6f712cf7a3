#include "agent/agent_link_runner.h"

#include <malloc.h>

#include <algorithm>

#include "agent/agent_commands.h"
#include "base/main_thread.h"

namespace brimlet {

AgentLinkRunner::AgentLinkRunner(std::shared_ptr<AgentExporter> exporter,
                                 std::filesystem::path home, QObject* parent)
    : AgentLinkRunner(std::move(exporter), std::move(home), AgentJobLimits::forThisMachine(),
                      parent) {}

AgentLinkRunner::AgentLinkRunner(std::shared_ptr<AgentExporter> exporter,
                                 std::filesystem::path home, AgentJobLimits limits, QObject* parent)
    : QObject(parent), exporter_(std::move(exporter)), home_(std::move(home)), limits_(limits) {}

AgentLinkRunner::~AgentLinkRunner() = default;

void AgentLinkRunner::handle(const QString& text) {
  BRIMLET_ASSERT_MAIN_THREAD();
  const std::string linkText = text.toStdString();
  const std::optional<AgentLinks::Link> link = AgentLinks::parseLink(linkText);
  if (!link) {
    AgentLinks::logDroppedLink(linkText, "not a brimlet link");
    return;
  }
  std::string dropped;
  std::optional<AgentLinks::Request> request = AgentLinks::makeRequest(*link, home_, &dropped);
  if (!request) {
    AgentLinks::logDroppedLink(linkText, dropped);
    return;
  }
  const AgentJobLimits::Cost cost = limits_.costOf(request->command);
  waiting_.push_back(Waiting{std::move(*request), cost});
  startWhatFits();
}

void AgentLinkRunner::startWhatFits() {
  for (auto next = waiting_.begin(); next != waiting_.end();) {
    // A run of a recording that is busy waits for it, and holds up no other.
    if (busy_.contains(next->request.recording.folder)) {
      ++next;
      continue;
    }
    if (running_ > 0 && !limits_.fits(coresInUse_, memoryInUse_, next->cost)) return;
    start(*next);
    next = waiting_.erase(next);
  }
}

Task<void> AgentLinkRunner::start(Waiting run) {
  busy_.insert(run.request.recording.folder);
  ++running_;
  coresInUse_ += run.cost.cores;
  memoryInUse_ += run.cost.memoryBytes;
  // The run owns copies of what it needs; the exporter outlives it through
  // the shared pointer even if the runner goes first.
  // Every run is charged at least one core, so no more runs than cores are
  // ever under way; each has a thread of the exports' pool of its own.
  std::shared_ptr<AgentExporter> exporter = exporter_;
  std::function<std::optional<std::string>()> recover;
  if (run.request.unfinished && recovery_) recover = recovery_(run.request.recording.folder);
  auto running =
      inBackground(this, WorkPoolName::exports, [request = run.request, exporter, recover] {
        if (recover) {
          if (const std::optional<std::string> failure = recover()) {
            AgentLinks::reportFailure(request, *failure);
            return;
          }
        }
        AgentLinks::runRequest(request, *exporter);
        // An export's frames and buffers are freed by now, but
        // the allocator keeps the pages of every thread's arena
        // for reuse: give them back, or a burst of links leaves
        // the program holding gigabytes it no longer uses.
        ::malloc_trim(0);
      });
  co_await running;
  runEnded(run.request.recording.folder, run.cost);
}

void AgentLinkRunner::runEnded(const std::filesystem::path& recording,
                               const AgentJobLimits::Cost& cost) {
  busy_.erase(recording);
  --running_;
  coresInUse_ -= cost.cores;
  memoryInUse_ -= cost.memoryBytes;
  startWhatFits();
  if (isIdle()) emit becameIdle();
}

}  // namespace brimlet
