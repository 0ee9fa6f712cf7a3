#include "app/link_entry.h"

#include <utility>

namespace brimlet {

LinkEntry::LinkEntry(std::filesystem::path instanceFolder, std::shared_ptr<AgentExporter> exporter,
                     std::filesystem::path home, QObject* parent)
    : QObject(parent),
      instance_(std::move(instanceFolder)),
      runner_(std::move(exporter), std::move(home)) {
  connect(&instance_, &SingleInstance::argumentsReceived, this, [this](const QStringList& list) {
    handle(list);
    emit argumentsForwarded(list);
  });
}

SingleInstance::Role LinkEntry::start(const QStringList& arguments) {
  const SingleInstance::Role role = instance_.start(arguments);
  if (role == SingleInstance::Role::primary) launchArguments_ = arguments;
  return role;
}

void LinkEntry::runLaunchLinks() { handle(std::exchange(launchArguments_, {})); }

void LinkEntry::handle(const QStringList& arguments) {
  for (const QString& argument : arguments) runner_.handle(argument);
}

}  // namespace brimlet
