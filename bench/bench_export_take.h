#pragma once

// The generated take and the timing helpers that the export benchmarks
// share.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/recording_bundle.h"
#include "model/recording_edit.h"
#include "platform/atomic_file.h"
#include "render/frame_layout.h"
#include "render/render_settings.h"
#include "tools/recording_fixture.h"

extern char** environ;

namespace brimlet::bench {

// A take of `seconds` at 2880 x 1800 (a 1440 x 900 point screen at 2 pixels
// per point), 60 fps, with a click every 5 s and a burst of typing every
// 7 s. The video is kept in `folder` when it is already there with the same
// size and length (the caller names the folder after anything else it varies).
inline RecordingBundle makeTake(const std::filesystem::path& folder, int seconds, int width = 2880,
                                int height = 1800, int fps = 60,
                                std::optional<double> keyFrameInterval = std::nullopt) {
  fixtures::FixtureRecording recording;
  recording.screen = fixtures::FixtureVideo{width, height, fps, seconds * fps};
  recording.screen.keyFrameInterval = keyFrameInterval;
  recording.pointPixelScale = 2;
  recording.clickTimes.clear();
  for (double t = 2; t < seconds; t += 5) recording.clickTimes.push_back(t);

  RecordingBundle bundle{folder};
  bool reuse = false;
  if (std::filesystem::exists(bundle.screenVideoFile())) {
    try {
      const auto meta = decodeRecordingJson<RecordingMeta>(platform::readFile(bundle.metaFile()));
      reuse = meta.duration == seconds && meta.videoWidth == width && meta.frameRate == fps;
    } catch (const std::exception&) {
    }
    if (!reuse) std::filesystem::remove_all(folder);
  }
  if (!reuse) {
    std::fprintf(stderr, "generating a %d s take of %dx%d at %d fps in %s ...\n", seconds, width,
                 height, fps, folder.c_str());
    bundle = fixtures::writeFixtureRecording(folder, recording);
  }

  EventLog log = fixtures::fixtureEvents(recording);
  for (double start = 1; start + 2 < seconds; start += 7) {
    for (int k = 0; k < 10; ++k) {
      InputEvent down;
      down.t = start + 0.15 * k;
      down.kind = InputEvent::Kind::keyDown;
      down.keyCode = k;  // a, s, d, f ...
      down.flags = k % 4 == 0 ? 0x100000 : 0;
      InputEvent up = down;
      up.kind = InputEvent::Kind::keyUp;
      up.t += 0.08;
      log.events.push_back(down);
      log.events.push_back(up);
    }
  }
  sortEventsByTime(log.events);
  bundle.writeEvents(log);
  return bundle;
}

// The edit of the benchmark: automatic zooms (no zooms list), the default
// cursor and frame, and the keystroke overlay.
inline RecordingEdit benchEdit(OutputFormat format) {
  RecordingEdit edit;
  edit.format = format;
  edit.keys = KeystrokeStyle();
  return edit;
}

// ffmpeg's filter from the recording to the output canvas: Lanczos scaling
// to the screen rectangle of `settings`, padded to the output size.
inline std::string scaleAndPad(const RenderSettings& settings, int sourceWidth, int sourceHeight) {
  const FrameLayout layout(settings, QSizeF(sourceWidth, sourceHeight));
  const QRectF screen = layout.screenRect;
  const int w = static_cast<int>(std::lround(screen.width())) / 2 * 2;
  const int h = static_cast<int>(std::lround(screen.height())) / 2 * 2;
  const int x = static_cast<int>(std::lround(screen.x()));
  // Canvas rectangles count y from the bottom.
  const int y = static_cast<int>(settings.outputHeight - std::lround(screen.y() + screen.height()));
  return "scale=" + std::to_string(w) + ":" + std::to_string(h) +
         ":flags=lanczos,pad=" + std::to_string(settings.outputWidth) + ":" +
         std::to_string(settings.outputHeight) + ":" + std::to_string(std::max(0, x)) + ":" +
         std::to_string(std::max(0, y));
}

// Runs ffmpeg with these arguments and returns its wall time in seconds;
// negative when it fails.
inline double timeFfmpeg(const std::vector<std::string>& arguments) {
  QStringList list{"-v", "error", "-nostdin", "-y"};
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  QProcess process;
  const auto start = std::chrono::steady_clock::now();
  process.start("ffmpeg", list);
  if (!process.waitForFinished(-1) || process.exitCode() != 0) {
    std::fprintf(stderr, "ffmpeg failed: %s\n", process.readAllStandardError().constData());
    return -1;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The wall time, CPU time (user and system) and peak resident size of one
// process; negative when it failed.
struct Run {
  double seconds = -1;
  double cpuSeconds = -1;
  double peakMB = -1;
  bool ok() const { return seconds >= 0; }
};

// Runs `arguments` (the program first, looked up in PATH) to its end, its
// standard output and error left as they are.
inline Run runProcess(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return {};
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", arguments[0].c_str());
    return {};
  }
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), cpu,
          static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// One side's best figures over its runs: each figure's lowest, so that a
// burst of other work on the machine weighs less.
struct Best {
  double seconds = 1e300;
  double cpuSeconds = 1e300;
  double peakMB = 1e300;
  void add(const Run& run) {
    seconds = std::min(seconds, run.seconds);
    cpuSeconds = std::min(cpuSeconds, run.cpuSeconds);
    peakMB = std::min(peakMB, run.peakMB);
  }
};

// "10,30,60" as lengths in seconds; empty when any is not a positive number.
inline std::vector<int> parseLengths(const std::string& text) {
  std::vector<int> lengths;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const int length = std::atoi(text.substr(at, comma - at).c_str());
    if (length <= 0) return {};
    lengths.push_back(length);
    at = comma + 1;
  }
  return lengths;
}

}  // namespace brimlet::bench
