#include "agent/agent_link_runner.h"
#include "base/main_thread.h"

#include "agent/agent_commands.h"

namespace brimlet {

AgentLinkRunner::AgentLinkRunner(std::shared_ptr<AgentExporter> exporter,
                                 std::filesystem::path home, QObject* parent)
    : QObject(parent), exporter_(std::move(exporter)), home_(std::move(home)) {}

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
  std::deque<AgentLinks::Request>& queue = queues_[request->recording.folder];
  queue.push_back(std::move(*request));
  if (queue.size() == 1) start(queue.front());
}

Task<void> AgentLinkRunner::start(AgentLinks::Request request) {
  // The run owns copies of what it needs; the exporter outlives it through
  // the shared pointer even if the runner goes first. Runs of different
  // recordings go side by side whatever the CPU count: the exports' pool
  // gives each a thread of its own.
  std::shared_ptr<AgentExporter> exporter = exporter_;
  auto running = inBackground(this, WorkPoolName::exports,
                              [request, exporter] { AgentLinks::runRequest(request, *exporter); });
  co_await running;
  runEnded(request.recording.folder);
}

void AgentLinkRunner::runEnded(const std::filesystem::path& recording) {
  const auto found = queues_.find(recording);
  if (found != queues_.end()) {
    found->second.pop_front();
    if (found->second.empty()) {
      queues_.erase(found);
    } else {
      start(found->second.front());
    }
  }
  if (queues_.empty()) emit becameIdle();
}

}  // namespace brimlet
