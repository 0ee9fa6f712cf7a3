#include "platform/evdev/evdev_input_decoder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/evdev/evdev_device.h"
#include "platform/keys/key_codes.h"

namespace brimlet::platform::evdev {
namespace {

using Type = DesktopInput::Type;

input_event record(int type, int code, int value) {
  input_event event{};
  event.type = static_cast<__u16>(type);
  event.code = static_cast<__u16>(code);
  event.value = value;
  return event;
}

// A key or button going down (1), repeating (2) or up (0), with the report
// that ends its frame, as a device writes it.
std::vector<input_event> key(int code, int value) {
  return {record(EV_KEY, code, value), record(EV_SYN, SYN_REPORT, 0)};
}

std::vector<input_event> join(std::initializer_list<std::vector<input_event>> parts) {
  std::vector<input_event> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

DesktopInput keyEvent(Type type, int keyCode, std::uint64_t flags, bool autorepeat = false) {
  DesktopInput input;
  input.type = type;
  input.x = 100;
  input.y = 200;
  input.keyCode = keyCode;
  input.flags = flags;
  input.autorepeat = autorepeat;
  return input;
}

DesktopInput buttonEvent(Type type, int button, double x = 100, double y = 200) {
  DesktopInput input;
  input.type = type;
  input.x = x;
  input.y = y;
  input.button = button;
  return input;
}

DesktopInput scrollEvent(double dx, double dy) {
  DesktopInput input;
  input.type = Type::scroll;
  input.x = 100;
  input.y = 200;
  input.scrollX = dx;
  input.scrollY = dy;
  return input;
}

// Records written into a pipe as their bytes and read back through the
// device reader, as the listening thread reads a device.
class RecordedDevice : public ::testing::Test {
 protected:
  RecordedDevice()
      : decoder_([this] { return position_; },
                 [this](const DesktopInput& input) { seen_.push_back(input); }) {}

  std::vector<DesktopInput> play(const std::vector<input_event>& records, int device = 0) {
    seen_.clear();
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) ADD_FAILURE() << "no pipe";
    FileDescriptor writeEnd(fds[1]);
    EvdevDevice reader{FileDescriptor(fds[0])};
    const auto* bytes = reinterpret_cast<const char*>(records.data());
    const std::size_t size = records.size() * sizeof(input_event);
    // Written in two pieces that cut one record apart: the reader must put
    // it together again.
    const std::size_t cut = size > sizeof(input_event) ? sizeof(input_event) + 5 : size;
    EXPECT_EQ(write(writeEnd.get(), bytes, cut), static_cast<ssize_t>(cut));
    const auto handle = [&](const input_event& event) { decoder_.handle(device, event); };
    EXPECT_TRUE(reader.read(handle));
    EXPECT_EQ(write(writeEnd.get(), bytes + cut, size - cut), static_cast<ssize_t>(size - cut));
    writeEnd.reset();
    EXPECT_FALSE(reader.read(handle)) << "the end of the stream reads as a device gone";
    return seen_;
  }

  std::optional<QPointF> position_ = QPointF(100, 200);
  std::vector<DesktopInput> seen_;
  EvdevInputDecoder decoder_;
};

TEST_F(RecordedDevice, ButtonsAndWheelBecomeStoredButtonsAndScrollPoints) {
  const struct {
    const char* name;
    std::vector<input_event> records;
    std::vector<DesktopInput> expected;
  } cases[] = {
      {"left click",
       join({key(BTN_LEFT, 1), key(BTN_LEFT, 0)}),
       {buttonEvent(Type::buttonDown, 0), buttonEvent(Type::buttonUp, 0)}},
      {"right, middle, side and extra buttons",
       join({key(BTN_RIGHT, 1), key(BTN_MIDDLE, 1), key(BTN_SIDE, 1), key(BTN_EXTRA, 1)}),
       {buttonEvent(Type::buttonDown, 1), buttonEvent(Type::buttonDown, 2),
        buttonEvent(Type::buttonDown, 3), buttonEvent(Type::buttonDown, 4)}},
      {"wheel up, two clicks down, right and left",
       {record(EV_REL, REL_WHEEL, 1), record(EV_REL, REL_WHEEL_HI_RES, 120),
        record(EV_SYN, SYN_REPORT, 0), record(EV_REL, REL_WHEEL, -2), record(EV_REL, REL_HWHEEL, 1),
        record(EV_REL, REL_HWHEEL, -1)},
       {scrollEvent(0, 10), scrollEvent(0, -20), scrollEvent(-10, 0), scrollEvent(10, 0)}},
      {"touch and pen buttons are no mouse buttons",
       join({key(BTN_TOUCH, 1), key(BTN_STYLUS, 1), key(BTN_TOUCH, 0)}),
       {}},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(play(test.records), test.expected) << test.name;
    decoder_.forget(0);
  }
}

TEST_F(RecordedDevice, KeysCarryTheirStoredCodeAndTheFlagsOfTheHeldModifiers) {
  constexpr std::uint64_t shift = kShiftFlag, control = kControlFlag, option = kOptionFlag,
                          command = kCommandFlag, caps = kCapsLockFlag;
  const struct {
    const char* name;
    std::vector<input_event> records;
    std::vector<DesktopInput> expected;
  } cases[] = {
      {"Ctrl+Alt+Shift+R",
       join({key(KEY_LEFTCTRL, 1), key(KEY_LEFTALT, 1), key(KEY_LEFTSHIFT, 1), key(KEY_R, 1),
             key(KEY_R, 0), key(KEY_LEFTSHIFT, 0), key(KEY_LEFTALT, 0), key(KEY_LEFTCTRL, 0)}),
       {keyEvent(Type::flagsChanged, 59, control),
        keyEvent(Type::flagsChanged, 58, control | option),
        keyEvent(Type::flagsChanged, 56, control | option | shift),
        keyEvent(Type::keyDown, 15, control | option | shift),
        keyEvent(Type::keyUp, 15, control | option | shift),
        keyEvent(Type::flagsChanged, 56, control | option),
        keyEvent(Type::flagsChanged, 58, control), keyEvent(Type::flagsChanged, 59, 0)}},
      {"a held key repeats; a held modifier does not",
       join({key(KEY_RIGHTMETA, 1), key(KEY_RIGHTMETA, 2), key(KEY_A, 1), key(KEY_A, 2),
             key(KEY_A, 0), key(KEY_RIGHTMETA, 0)}),
       {keyEvent(Type::flagsChanged, 54, command), keyEvent(Type::keyDown, 0, command),
        keyEvent(Type::keyDown, 0, command, true), keyEvent(Type::keyUp, 0, command),
        keyEvent(Type::flagsChanged, 54, 0)}},
      {"letting go of one of two Shift keys changes no flag",
       join({key(KEY_LEFTSHIFT, 1), key(KEY_RIGHTSHIFT, 1), key(KEY_LEFTSHIFT, 0),
             key(KEY_RIGHTSHIFT, 0)}),
       {keyEvent(Type::flagsChanged, 56, shift), keyEvent(Type::flagsChanged, 60, shift),
        keyEvent(Type::flagsChanged, 60, 0)}},
      {"Caps Lock turns its flag on and off when pressed",
       join({key(KEY_CAPSLOCK, 1), key(KEY_CAPSLOCK, 0), key(KEY_B, 1), key(KEY_CAPSLOCK, 1),
             key(KEY_CAPSLOCK, 0)}),
       {keyEvent(Type::flagsChanged, 57, caps), keyEvent(Type::keyDown, 11, caps),
        keyEvent(Type::flagsChanged, 57, 0)}},
      {"keys without a stored code are left out",
       join({key(KEY_POWER, 1), key(KEY_POWER, 0), key(KEY_ESC, 1)}),
       {keyEvent(Type::keyDown, 53, 0)}},
      {"records the kernel dropped up to the next report are skipped",
       {record(EV_SYN, SYN_DROPPED, 0), record(EV_KEY, KEY_C, 1), record(EV_SYN, SYN_REPORT, 0),
        record(EV_KEY, KEY_V, 1), record(EV_SYN, SYN_REPORT, 0)},
       {keyEvent(Type::keyDown, 9, 0)}},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(play(test.records), test.expected) << test.name;
    decoder_.forget(0);
  }
}

TEST_F(RecordedDevice, ModifiersOfOneKeyboardApplyToEveryDeviceUntilItGoes) {
  EXPECT_EQ(play(key(KEY_LEFTCTRL, 1), 1),
            (std::vector{keyEvent(Type::flagsChanged, 59, kControlFlag)}));
  EXPECT_EQ(play(key(KEY_Z, 1), 2), (std::vector{keyEvent(Type::keyDown, 6, kControlFlag)}));
  decoder_.forget(1);
  EXPECT_EQ(play(key(KEY_Z, 1), 2), (std::vector{keyEvent(Type::keyDown, 6, 0, true)}))
      << "Z was still held on device 2";

  // A device opened with Shift already down, or one whose records were
  // dropped, takes what it holds now.
  decoder_.resync(3, {KEY_RIGHTSHIFT});
  EXPECT_EQ(play(key(KEY_X, 1), 3), (std::vector{keyEvent(Type::keyDown, 7, kShiftFlag)}));
  decoder_.resync(3, {});
  EXPECT_EQ(play(key(KEY_X, 0), 3), (std::vector{keyEvent(Type::keyUp, 7, 0)}));
}

TEST_F(RecordedDevice, PointerPlacesComeFromThePositionSource) {
  // Moves are found by reading the source; a held button makes them drags
  // of the lowest button held.
  position_ = QPointF(10, 20);
  decoder_.checkPosition();
  decoder_.checkPosition();
  position_ = QPointF(11, 20);
  play(join({key(BTN_RIGHT, 1)}));
  position_ = QPointF(30, 40);
  play({record(EV_REL, REL_X, 5), record(EV_KEY, BTN_LEFT, 1)});
  position_ = QPointF(31, 41);
  decoder_.checkPosition();
  EXPECT_EQ(seen_, (std::vector{buttonEvent(Type::drag, 1, 30, 40),
                                buttonEvent(Type::buttonDown, 0, 30, 40),
                                buttonEvent(Type::drag, 0, 31, 41)}));

  // With no place known, clicks and scrolls are not recorded; keys are, at
  // the last place known.
  position_.reset();
  EXPECT_EQ(play(join({key(BTN_LEFT, 0), {record(EV_REL, REL_WHEEL, 1)}, key(KEY_SPACE, 1)})),
            (std::vector{[] {
              DesktopInput input = keyEvent(Type::keyDown, 49, 0);
              input.x = 31;
              input.y = 41;
              return input;
            }()}));
}

}  // namespace
}  // namespace brimlet::platform::evdev
