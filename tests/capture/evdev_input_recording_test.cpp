#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "capture/input_event_recorder.h"
#include "platform/evdev/evdev_input_monitor.h"
#include "platform/keys/key_codes.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

using namespace std::chrono_literals;
using Kind = InputEvent::Kind;
using platform::FileDescriptor;
using platform::evdev::EvdevDevice;

// A device of a Wayland session played from recorded records: a FIFO in
// the monitor's device folder that the test writes into.
class RecordedDevice {
 public:
  explicit RecordedDevice(const std::filesystem::path& path) {
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Read and write, so that the FIFO has a writer from the start and its
    // reader sees the end only when this goes.
    writer_.reset(open(path.c_str(), O_RDWR | O_CLOEXEC));
    EXPECT_TRUE(writer_.isOpen());
  }

  void play(std::initializer_list<std::array<int, 3>> records) {
    std::vector<input_event> events;
    for (const auto& [type, code, value] : records) {
      input_event event{};
      event.type = static_cast<__u16>(type);
      event.code = static_cast<__u16>(code);
      event.value = value;
      events.push_back(event);
      events.push_back(input_event{.time = {}, .type = EV_SYN, .code = SYN_REPORT, .value = 0});
    }
    const auto size = static_cast<ssize_t>(events.size() * sizeof(input_event));
    EXPECT_EQ(write(writer_.get(), events.data(), static_cast<std::size_t>(size)), size);
  }

 private:
  FileDescriptor writer_;
};

std::optional<EvdevDevice> openRecorded(const std::string& path) {
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return std::nullopt;
  return EvdevDevice(std::move(fd));
}

bool eventually(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(EvdevInputRecording, RecordedDeviceRecordsBecomeTheTakesClicksKeysAndFlags) {
  testing::TempDir folder;
  RecordedDevice mouse(folder / "event0");
  InputEventRecorder recorder(std::make_unique<platform::evdev::EvdevInputMonitor>(
      [] { return std::optional<QPointF>(QPointF(300, 400)); }, folder.path().string(),
      &openRecorded));
  recorder.start();
  mouse.play({{EV_KEY, BTN_LEFT, 1}, {EV_KEY, BTN_LEFT, 0}, {EV_KEY, BTN_LEFT, 1}});
  ASSERT_TRUE(eventually([&] { return recorder.eventCount() >= 4; }));

  // A keyboard plugged in while the take runs is taken up.
  RecordedDevice keyboard(folder / "event7");
  keyboard.play({{EV_KEY, KEY_LEFTCTRL, 1},
                 {EV_KEY, KEY_LEFTSHIFT, 1},
                 {EV_KEY, KEY_R, 1},
                 {EV_KEY, KEY_R, 2},
                 {EV_KEY, KEY_R, 0},
                 {EV_KEY, KEY_LEFTSHIFT, 0}});
  ASSERT_TRUE(eventually([&] { return recorder.eventCount() >= 9; }));
  // Ctrl is still held: the mouse's wheel turn comes with it (the flags
  // are the desktop's, not one device's).
  mouse.play({{EV_REL, REL_WHEEL, -1}});
  ASSERT_TRUE(eventually([&] { return recorder.eventCount() >= 10; }));
  const std::vector<InputEvent> events = recorder.stop();

  std::vector<std::string> seen;
  for (const InputEvent& event : events) {
    EXPECT_EQ(event.x, 300);
    EXPECT_EQ(event.y, 400);
    std::string line(enumName(event.kind));
    if (event.button) line += " button " + std::to_string(*event.button);
    if (event.clickCount) line += " clicks " + std::to_string(*event.clickCount);
    if (event.keyCode) line += " key " + std::to_string(*event.keyCode);
    if (event.flags) line += " flags " + std::to_string(*event.flags);
    if (event.scrollY) line += " scrollY " + std::to_string(static_cast<int>(*event.scrollY));
    seen.push_back(line);
  }
  const std::string control = std::to_string(platform::kControlFlag);
  const std::string both = std::to_string(platform::kControlFlag | platform::kShiftFlag);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "move",
                      "mouseDown button 0 clicks 1",
                      "mouseUp button 0 clicks 1",
                      "mouseDown button 0 clicks 2",
                      "flags key 59 flags " + control,
                      "flags key 56 flags " + both,
                      "keyDown key 15 flags " + both,
                      "keyUp key 15 flags " + both,
                      "flags key 56 flags " + control,
                      "scroll scrollY -10",
                  }));
}

}  // namespace
}  // namespace brimlet
