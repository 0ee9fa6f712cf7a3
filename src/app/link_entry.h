#pragma once

#include <QObject>
#include <QStringList>
#include <filesystem>
#include <memory>

#include "agent/agent_exporter.h"
#include "agent/agent_link_runner.h"
#include "app/single_instance.h"

namespace brimlet {

// Where links enter the application: the arguments of this launch, and those
// that later launches forward to this one. Every argument that is a brimlet
// link is run by the links' runner; other arguments are left to the caller.
// Main thread only.
class LinkEntry : public QObject {
  Q_OBJECT

 public:
  LinkEntry(std::filesystem::path instanceFolder, std::shared_ptr<AgentExporter> exporter,
            std::filesystem::path home, QObject* parent = nullptr);

  // As SingleInstance::start; the primary keeps `arguments` for
  // runLaunchLinks.
  SingleInstance::Role start(const QStringList& arguments);
  // Runs the links among the primary's own arguments, once the runner is
  // set up.
  void runLaunchLinks();

  const SingleInstance& instance() const { return instance_; }
  AgentLinkRunner& runner() { return runner_; }

 signals:
  // A later launch handed over its arguments (already given to the runner).
  void argumentsForwarded(const QStringList& arguments);

 private:
  void handle(const QStringList& arguments);

  SingleInstance instance_;
  QStringList launchArguments_;
  AgentLinkRunner runner_;
};

}  // namespace brimlet
