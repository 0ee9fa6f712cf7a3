#pragma once

// What the tests on the Wayland desktop of scripts/wayland-desktop share: a
// private user-defaults folder (the portal's restore token lands there), an
// animated Qt client on the compositor, and the tools they run.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <type_traits>

#include "support/temp_dir.h"

namespace brimlet::testing {

// The test desktop's one output.
constexpr int kOutputWidth = 1280;
constexpr int kOutputHeight = 720;

// Skips the test outside a Wayland session.
class WaylandDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override;

  TempDir config;
};

// The animated window of tools/wayland, shown on the compositor: a
// background of 20A060 that a white square crosses.
class AnimatedClient {
 public:
  AnimatedClient();
  ~AnimatedClient();
  // Whether its first picture is on screen (waits up to 15 s).
  bool shown() const { return shown_; }

 private:
  QProcess process_;
  bool shown_ = false;
};

// Runs a shell command and returns what it printed.
std::string run(const std::string& command);

// Runs `work` on a thread of its own while this (the main) thread runs the
// event loop, as the program calls the portal from its workers: the
// portal's answers come through the main thread.
template <class Work>
auto onWorker(Work work) -> std::invoke_result_t<Work&> {
  auto done = std::async(std::launch::async, std::move(work));
  while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
    QCoreApplication::processEvents();
  }
  return done.get();
}

}  // namespace brimlet::testing
