#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "agent/agent_exporter.h"
#include "support/temp_dir.h"

namespace brimlet::testing {

// Writes small stand-in files where the real exporter would render, and
// records what it was asked for.
class FakeExporter : public AgentExporter {
 public:
  struct FileCall {
    std::filesystem::path recording;
    std::filesystem::path output;
    ExportFileKind container;
  };

  std::vector<std::filesystem::path> exportFrames(const RecordingBundle& recording,
                                                  const std::vector<double>& times,
                                                  const std::filesystem::path& folder) override {
    {
      std::lock_guard lock(mutex);
      frameCalls.push_back(times);
    }
    if (failure) throw std::runtime_error(*failure);
    std::set<double> clamped;
    for (double t : times) clamped.insert(std::clamp(t, 0.0, duration));
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> written;
    for (double t : clamped) {
      char name[64];
      std::snprintf(name, sizeof name, "frame-%.2f.png", t);
      writeFile(folder / name, "png of " + recording.folder.filename().string());
      written.push_back(folder / name);
    }
    return written;
  }

  void exportFile(const RecordingBundle& recording, const std::filesystem::path& output,
                  const std::optional<RecordingEdit>& edit) override {
    const ExportFileKind container = exportFileKind(edit);
    {
      std::lock_guard lock(mutex);
      fileCalls.push_back({recording.folder, output, container});
    }
    // As the real one: written beside the output, renamed when whole; a
    // failing run has written part of its file when it fails.
    std::filesystem::path partial = output;
    partial += ".partial";
    writeFile(partial, failure ? "partial" : exportContent(container));
    if (failure) {
      std::filesystem::remove(partial);
      throw std::runtime_error(*failure);
    }
    std::filesystem::rename(partial, output);
  }

  std::string exportContent(ExportFileKind container) const {
    return std::string(fileExtension(container)) + " #" + std::to_string(exportNumber);
  }

  double duration = 10;
  std::optional<std::string> failure;
  int exportNumber = 1;

  std::mutex mutex;  // guards the call lists for exporters used by runners
  std::vector<std::vector<double>> frameCalls;
  std::vector<FileCall> fileCalls;
};

}  // namespace brimlet::testing
