#include "agent/agent_link_runner.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <limits>

#include "agent/agent_commands.h"

namespace brimlet {

AgentLinkRunner::AgentLinkRunner(std::shared_ptr<AgentExporter> exporter,
                                 std::filesystem::path home, QObject* parent)
    : QObject(parent), exporter_(std::move(exporter)), home_(std::move(home)) {
  // One run per recording is under way at a time, and runs of different
  // recordings go side by side whatever the CPU count: a thread per
  // recording with a run.
  pool_.setMaxThreadCount(std::numeric_limits<int>::max());
}

AgentLinkRunner::~AgentLinkRunner() { pool_.waitForDone(); }

void AgentLinkRunner::handle(const QString& text) {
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

void AgentLinkRunner::start(const AgentLinks::Request& request) {
  // The run owns copies of what it needs; the exporter outlives it through
  // the shared pointer even if the runner goes first.
  std::shared_ptr<AgentExporter> exporter = exporter_;
  std::function<std::optional<std::string>()> recover;
  if (request.unfinished && recovery_) recover = recovery_(request.recording.folder);
  QtConcurrent::run(&pool_, [request, exporter, recover] {
    if (recover) {
      if (const std::optional<std::string> failure = recover()) {
        AgentLinks::reportFailure(request, *failure);
        return;
      }
    }
    AgentLinks::runRequest(request, *exporter);
  }).then(this, [this, recording = request.recording.folder] { runEnded(recording); });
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
