#include <stdexcept>

#include "agent/agent_exporter.h"

namespace brimlet {

namespace {

// Stands in until the render pipeline's exporter is part of the build: every
// command that needs it reports that it could not start.
class MissingExporter : public AgentExporter {
 public:
  std::vector<std::filesystem::path> exportFrames(const RecordingBundle&,
                                                  const std::vector<double>&,
                                                  const std::filesystem::path&) override {
    throw std::runtime_error(message);
  }
  void exportFile(const RecordingBundle&, const std::filesystem::path&,
                  const std::optional<RecordingEdit>&) override {
    throw std::runtime_error(message);
  }

 private:
  static constexpr const char* message =
      "Export could not start: this build of Brimlet has no exporter.";
};

}  // namespace

std::shared_ptr<AgentExporter> makeAgentExporter() { return std::make_shared<MissingExporter>(); }

}  // namespace brimlet
