#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "agent/agent_exporter.h"
#include "agent/agent_job_limits.h"
#include "agent/agent_links.h"
#include "base/async_task.h"

namespace brimlet {

// Receives link texts on the main thread and runs each in the background.
// Links for the same recording run one after the other, in the order they
// arrived, so two of them never write the same files at once. Links for
// different recordings run side by side as far as the machine holds them
// (AgentJobLimits): the others wait, and start in the order they arrived,
// none overtaking an earlier one that waits for room. Each run answers in its
// result.json as ever, and what it allocated goes back to the system when it
// ends. Destroying the runner drops the queued runs; the runs under way end
// on the exports' pool by themselves (the program's end waits for them,
// base/work_pools.h).
class AgentLinkRunner : public QObject {
  Q_OBJECT

 public:
  // `home` expands a leading "~" of the links' folders.
  AgentLinkRunner(std::shared_ptr<AgentExporter> exporter, std::filesystem::path home,
                  QObject* parent = nullptr);
  AgentLinkRunner(std::shared_ptr<AgentExporter> exporter, std::filesystem::path home,
                  AgentJobLimits limits, QObject* parent = nullptr);
  ~AgentLinkRunner() override;

  // Main thread. Checks the link at once and queues its run; a link that is
  // no brimlet link or names no real recording is dropped without a trace.
  void handle(const QString& text);

  // Completes an unfinished take before a link's command runs on it: called
  // on the main thread when the link arrives, it returns the work, which
  // runs on the link's thread and gives why the take could not be completed
  // (the link's result then says so), if so.
  using TakeRecovery = std::function<std::function<std::optional<std::string>()>(
      const std::filesystem::path& folder)>;
  void setTakeRecovery(TakeRecovery recovery) { recovery_ = std::move(recovery); }

  // True while no run is queued or under way.
  bool isIdle() const { return waiting_.empty() && running_ == 0; }

 signals:
  // The last queued run ended.
  void becameIdle();

 private:
  struct Waiting {
    AgentLinks::Request request;
    AgentJobLimits::Cost cost;
  };

  // Starts the waiting runs, in arrival order, while they fit.
  void startWhatFits();
  Task<void> start(Waiting run);
  void runEnded(const std::filesystem::path& recording, const AgentJobLimits::Cost& cost);

  std::shared_ptr<AgentExporter> exporter_;
  std::filesystem::path home_;
  TakeRecovery recovery_;
  AgentJobLimits limits_;
  // The runs not yet started, in arrival order.
  std::deque<Waiting> waiting_;
  // The recordings with a run under way, and what those runs are charged.
  std::set<std::filesystem::path> busy_;
  int running_ = 0;
  int coresInUse_ = 0;
  std::uint64_t memoryInUse_ = 0;
};

}  // namespace brimlet
