#pragma once

// What the tests that run the brimlet program itself share: waiting for
// what it does, finding the take it is recording, and a home of its own.

#include <QProcessEnvironment>
#include <QString>
#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>

#include "support/stall_watchdog.h"

namespace brimlet::testing {

// Asks `done` every 0.1 s until it holds, for at most `seconds`. The test's
// own wait: no stall of the program's.
template <class Done>
bool waitFor(Done done, double seconds) {
  const StallWatchdogPause pause;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// The take folder in `recordings` whose screen video has begun, if any.
inline std::optional<std::filesystem::path> runningTake(const std::filesystem::path& recordings) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(recordings, error)) {
    const std::filesystem::path movie = entry.path() / "recording.mov";
    if (std::filesystem::exists(movie, error) && std::filesystem::file_size(movie, error) > 0) {
      return entry.path();
    }
  }
  return std::nullopt;
}

// This process's environment with `home` as the program's home, its
// settings and data inside it, on the Qt platform `platformName`.
inline QProcessEnvironment programEnvironment(const std::filesystem::path& home,
                                              const QString& platformName) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", QString::fromStdString(home.string()));
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home / ".config").string()));
  environment.insert("XDG_DATA_HOME", QString::fromStdString((home / ".local/share").string()));
  environment.insert("QT_QPA_PLATFORM", platformName);
  return environment;
}

}  // namespace brimlet::testing
