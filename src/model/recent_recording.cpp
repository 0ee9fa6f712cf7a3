#include "model/recent_recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <set>

#include "model/recording_bundle.h"
#include "model/recording_meta.h"
#include "platform/atomic_file.h"

namespace brimlet {

namespace {

namespace fs = std::filesystem;

Date fromTimestamp(std::int64_t seconds, std::uint32_t nanoseconds) {
  return Date(std::chrono::duration_cast<Date::duration>(std::chrono::seconds(seconds) +
                                                         std::chrono::nanoseconds(nanoseconds)));
}

std::optional<Date> fileSystemCreationDate(const fs::path& path) {
  struct statx info {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0) {
    return std::nullopt;
  }
  if (info.stx_mask & STATX_BTIME)
    return fromTimestamp(info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
  if (info.stx_mask & STATX_MTIME)
    return fromTimestamp(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
  return std::nullopt;
}

std::optional<RecordingMeta> readMeta(const fs::path& recording) {
  try {
    return RecordingBundle{recording}.readMeta();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

fs::path standardizedPath(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

std::vector<RecentRecording> RecentRecording::scan(const std::vector<fs::path>& folders,
                                                   const std::vector<fs::path>& opened) {
  std::vector<fs::path> candidates;
  for (const fs::path& scanned : folders) {
    std::error_code error;
    fs::directory_iterator entries(scanned, error);
    if (error) continue;
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
      const fs::path& item = entries->path();
      if (item.filename().string().starts_with('.')) continue;
      candidates.push_back(item);
    }
  }
  candidates.insert(candidates.end(), opened.begin(), opened.end());

  std::vector<RecentRecording> out;
  std::set<fs::path> taken;
  for (const fs::path& candidate : candidates) {
    const fs::path standard = standardizedPath(candidate);
    // Exactly ".brimlet": case matters.
    if (standard.extension() != ".brimlet") continue;
    if (taken.contains(standard)) continue;
    std::error_code error;
    if (!fs::exists(standard, error)) continue;
    taken.insert(standard);

    RecentRecording entry;
    entry.folder = candidate;
    entry.name = standard.stem().string();
    if (const std::optional<RecordingMeta> meta = readMeta(standard)) {
      entry.createdAt = meta->createdAt;
      entry.duration = meta->duration;
    } else {
      entry.createdAt = fileSystemCreationDate(standard).value_or(Date::min());
    }
    out.push_back(std::move(entry));
  }
  std::stable_sort(out.begin(), out.end(), [](const RecentRecording& a, const RecentRecording& b) {
    return a.createdAt > b.createdAt;
  });
  return out;
}

}  // namespace brimlet
