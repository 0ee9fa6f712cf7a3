#include "platform/evdev/evdev_input_monitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "support/temp_dir.h"

namespace brimlet::platform::evdev {
namespace {

using namespace std::chrono_literals;

// Waits for `done`, giving up after a few seconds.
template <typename Condition>
bool eventually(Condition done) {
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(EvdevInputMonitor, WithoutReadableDevicesListensToPointerMovesOnly) {
  testing::TempDir folder;
  // Files that are no input devices: a plain file named like one, and
  // names of other device nodes.
  testing::writeFile(folder / "event0", "not a device");
  testing::writeFile(folder / "mouse0", "");
  EXPECT_FALSE(canReadInputDevices(folder.path().string()));
  EXPECT_FALSE(canReadInputDevices((folder / "missing").string()));

  std::mutex lock;  // guards `position` and `seen`
  QPointF position(5, 5);
  std::vector<DesktopInput> seen;
  EvdevInputMonitor monitor(
      [&]() -> std::optional<QPointF> {
        const std::scoped_lock guard(lock);
        return position;
      },
      folder.path().string());
  ASSERT_TRUE(monitor.start([&](const DesktopInput& input) {
    const std::scoped_lock guard(lock);
    seen.push_back(input);
  }));
  ASSERT_TRUE(eventually([&] {
    const std::scoped_lock guard(lock);
    return !seen.empty();
  })) << "the first place known is a move";
  {
    const std::scoped_lock guard(lock);
    position = QPointF(40, 60);
  }
  ASSERT_TRUE(eventually([&] {
    const std::scoped_lock guard(lock);
    return seen.size() >= 2;
  }));
  // A device file that appears while listening is looked at and left, as
  // it is no device.
  testing::writeFile(folder / "event1", "");
  monitor.stop();
  const std::scoped_lock guard(lock);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].type, DesktopInput::Type::move);
  EXPECT_EQ(seen[1].x, 40);
  EXPECT_EQ(seen[1].y, 60);
  const std::size_t stopped = seen.size();
  position = QPointF(1, 1);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(seen.size(), stopped) << "nothing is reported after stop()";
}

}  // namespace
}  // namespace brimlet::platform::evdev
