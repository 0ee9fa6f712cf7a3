#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>

#include "agent/agent_exporter.h"
#include "agent/agent_links.h"
#include "base/async_task.h"

namespace brimlet {

// Receives link texts on the main thread and runs each in the background.
// Links for the same recording run one after the other, in the order they
// arrived, so two of them never write the same files at once; links for
// different recordings run side by side. Destroying the runner drops the
// queued runs; the runs under way end on the exports' pool by themselves
// (the program's end waits for them, base/work_pools.h).
class AgentLinkRunner : public QObject {
  Q_OBJECT

 public:
  // `home` expands a leading "~" of the links' folders.
  AgentLinkRunner(std::shared_ptr<AgentExporter> exporter, std::filesystem::path home,
                  QObject* parent = nullptr);
  ~AgentLinkRunner() override;

  // Main thread. Checks the link at once and queues its run; a link that is
  // no brimlet link or names no real recording is dropped without a trace.
  void handle(const QString& text);

  // True while no run is queued or under way.
  bool isIdle() const { return queues_.empty(); }

 signals:
  // The last queued run ended.
  void becameIdle();

 private:
  Task<void> start(AgentLinks::Request request);
  void runEnded(const std::filesystem::path& recording);

  std::shared_ptr<AgentExporter> exporter_;
  std::filesystem::path home_;
  // Per recording folder, the runs not yet ended; the front one is under way.
  std::map<std::filesystem::path, std::deque<AgentLinks::Request>> queues_;
};

}  // namespace brimlet
