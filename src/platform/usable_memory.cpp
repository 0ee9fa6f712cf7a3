#include "platform/usable_memory.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>

namespace brimlet::platform {

namespace {

std::uint64_t physicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

// A number of bytes in a control group's file; none for "max", a missing
// file or anything else.
std::uint64_t limitIn(const std::string& file) {
  std::ifstream in(file);
  std::string text;
  if (!(in >> text)) return 0;
  std::uint64_t limit = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
  return error == std::errc() && end == text.data() + text.size() ? limit : 0;
}

// The lowest memory limit of this process's control groups (v2 "0::/path"
// or v1 "N:memory:/path"); none when there is none.
std::uint64_t controlGroupLimit() {
  std::ifstream groups("/proc/self/cgroup");
  std::string line;
  std::uint64_t lowest = 0;
  const auto take = [&](std::uint64_t limit) {
    if (limit != 0 && (lowest == 0 || limit < lowest)) lowest = limit;
  };
  while (std::getline(groups, line)) {
    const auto first = line.find(':');
    const auto second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (controllers.empty()) {
      take(limitIn("/sys/fs/cgroup" + path + "/memory.max"));
    } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
      take(limitIn("/sys/fs/cgroup/memory" + path + "/memory.limit_in_bytes"));
    }
  }
  return lowest;
}

}  // namespace

std::uint64_t usableMemoryBytes() {
  static const std::uint64_t bytes = [] {
    const std::uint64_t physical = physicalMemory();
    const std::uint64_t limit = controlGroupLimit();
    if (limit == 0) return physical;
    return physical == 0 ? limit : std::min(physical, limit);
  }();
  return bytes;
}

void returnLargeBlocksAtOnce() { ::mallopt(M_MMAP_THRESHOLD, 4 << 20); }

}  // namespace brimlet::platform
