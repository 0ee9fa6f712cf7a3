#include "agent/agent_exporter.h"
#include "base/work_pools.h"
#include "export/exporter.h"

namespace brimlet {

namespace {

// The render pipeline's exporter; its calls block, may run side by side and
// throw the failures the agent is told of.
class PipelineExporter : public AgentExporter {
 public:
  std::vector<std::filesystem::path> exportFrames(const RecordingBundle& recording,
                                                  const std::vector<double>& times,
                                                  const std::filesystem::path& folder) override {
    return Exporter::exportFrames(recording, times, folder);
  }

  void exportFile(const RecordingBundle& recording, const std::filesystem::path& output,
                  const std::optional<RecordingEdit>& edit) override {
    // An agent learns the outcome from the result file only. Without
    // edit.json the command chose by the empty edit, and so must the export,
    // even if an edit.json appears meanwhile. The program's quit stops it
    // (base/work_pools.h); the older file at the output then stays.
    Exporter::exportFile(
        recording, output, [](double) {}, edit.value_or(RecordingEdit{}), shutdownToken());
  }
};

}  // namespace

std::shared_ptr<AgentExporter> makeAgentExporter() { return std::make_shared<PipelineExporter>(); }

}  // namespace brimlet
