#include "agent/agent_job_limits.h"

#include <algorithm>

#include "base/cpu_count.h"
#include "platform/usable_memory.h"

namespace brimlet {

AgentJobLimits AgentJobLimits::forThisMachine() {
  AgentJobLimits limits;
  limits.cores = usableCpuCount();
  limits.memoryBytes = platform::usableMemoryBytes() / 2;
  return limits;
}

AgentJobLimits::Cost AgentJobLimits::costOf(std::string_view command) const {
  if (command == "export") return Cost{std::max(1, cores / 2), exportMemoryBytes};
  return Cost{1, frameMemoryBytes};
}

}  // namespace brimlet
