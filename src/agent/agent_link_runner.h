#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "agent/agent_exporter.h"
#include "agent/agent_links.h"

namespace brimlet {

// Receives link texts on the main thread and runs each in the background.
// Links for the same recording run one after the other, in the order they
// arrived, so two of them never write the same files at once; links for
// different recordings run side by side. Destroying the runner waits for the
// runs under way and drops the queued ones.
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

  // Completes an unfinished take before a link's command runs on it: called
  // on the main thread when the link arrives, it returns the work, which
  // runs on the link's thread and gives why the take could not be completed
  // (the link's result then says so), if so.
  using TakeRecovery = std::function<std::function<std::optional<std::string>()>(
      const std::filesystem::path& folder)>;
  void setTakeRecovery(TakeRecovery recovery) { recovery_ = std::move(recovery); }

  // True while no run is queued or under way.
  bool isIdle() const { return queues_.empty(); }

 signals:
  // The last queued run ended.
  void becameIdle();

 private:
  void start(const AgentLinks::Request& request);
  void runEnded(const std::filesystem::path& recording);

  std::shared_ptr<AgentExporter> exporter_;
  std::filesystem::path home_;
  TakeRecovery recovery_;
  // Per recording folder, the runs not yet ended; the front one is under way.
  std::map<std::filesystem::path, std::deque<AgentLinks::Request>> queues_;
  // The runs' own threads; a run waits for its export's workers, so it must
  // not take a thread of the global pool (see BackgroundExporter).
  QThreadPool pool_;
};

}  // namespace brimlet
