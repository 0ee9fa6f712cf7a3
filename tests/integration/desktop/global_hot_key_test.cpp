#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QProcess>
#include <cstdlib>

#include "desktop_support.h"
#include "platform/keys/key_codes.h"
#include "platform/x11/x11_hot_key_grabber.h"
#include "support/memory_defaults.h"
#include "ui/global_hot_key.h"
#include "ui/shortcut_store.h"

namespace brimlet {
namespace {

using Modifiers = KeyCombo::Modifiers;

using testing::spin;
using testing::waitUntil;
using testing::xdotool;

bool setLayout(const char* layout) {
  return QProcess::execute(QStringLiteral("setxkbmap"), {QString::fromLatin1(layout)}) == 0;
}

// Another program on the same display, holding keys of its own.
class OtherClient {
 public:
  OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {}
  ~OtherClient() { xcb_disconnect(connection_); }

  // Grabs the key with exactly these X modifiers; true when the server
  // allowed it.
  bool grab(int macKeyCode, std::uint16_t modifiers) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const auto keycode = static_cast<xcb_keycode_t>(*platform::xKeycodeFromMacKeyCode(macKeyCode));
    xcb_generic_error_t* error = xcb_request_check(
        connection_, xcb_grab_key_checked(connection_, 0, root, modifiers, keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::free(error);
    return error == nullptr;
  }

 private:
  xcb_connection_t* connection_;
};

constexpr int kR = 15;  // stored key codes of the US keys
constexpr std::uint16_t kCtrlAltShift =
    platform::kXControlMask | platform::kXMod1Mask | platform::kXShiftMask;

class GlobalHotKeyX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::haveDisplay()) GTEST_SKIP() << "needs an X server";
    ASSERT_TRUE(setLayout("us"));
    auto grabber = std::make_unique<platform::X11HotKeyGrabber>();
    ASSERT_TRUE(grabber->isConnected());
    grabber_ = grabber.get();
    hotKey_ = std::make_unique<GlobalHotKey>(store_, std::move(grabber));
  }

  void TearDown() override {
    hotKey_.reset();
    if (testing::haveDisplay()) setLayout("us");
  }

  void start() {
    hotKey_->start([this] { ++presses_; });
  }

  void type(const char* keys) {
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QString::fromLatin1(keys)}));
  }

  // Waits for the count of presses to reach `count`, then a little longer
  // for presses that should not come.
  void expectPresses(int count) {
    waitUntil([this, count] { return presses_ >= count; });
    spin(0.2);
    EXPECT_EQ(presses_, count);
  }

  testing::MemoryDefaults defaults_;
  ShortcutStore store_{defaults_};
  platform::X11HotKeyGrabber* grabber_ = nullptr;
  std::unique_ptr<GlobalHotKey> hotKey_;
  int presses_ = 0;
};

TEST_F(GlobalHotKeyX11, TheDefaultCallsTheActionOncePerPressWhateverTheLocks) {
  start();
  ASSERT_FALSE(hotKey_->registrationFailed());
  ASSERT_EQ(hotKey_->registeredCombo(), defaultCombo(EditableShortcut::globalRecord));

  type("ctrl+alt+shift+r");
  expectPresses(1);

  type("Num_Lock");
  type("ctrl+alt+shift+r");
  expectPresses(2);
  type("Caps_Lock");
  type("ctrl+alt+shift+r");
  expectPresses(3);
  type("Num_Lock");
  type("Caps_Lock");

  // Other combinations of the same key are not the hot key.
  type("ctrl+alt+r");
  type("r");
  expectPresses(3);
}

TEST_F(GlobalHotKeyX11, ACombinationAnotherProgramHoldsFailsToRegister) {
  OtherClient other;
  ASSERT_TRUE(other.grab(kR, kCtrlAltShift));
  start();
  EXPECT_TRUE(hotKey_->registrationFailed());
  EXPECT_EQ(hotKey_->registeredCombo(), std::nullopt);
  type("ctrl+alt+shift+r");
  expectPresses(0);
}

TEST_F(GlobalHotKeyX11, ClearingLetsGoOfTheKey) {
  start();
  store_.clear(EditableShortcut::globalRecord);
  spin(0.1);
  EXPECT_FALSE(hotKey_->registrationFailed());
  EXPECT_EQ(hotKey_->registeredCombo(), std::nullopt);
  type("ctrl+alt+shift+r");
  expectPresses(0);
  OtherClient other;
  EXPECT_TRUE(other.grab(kR, kCtrlAltShift));
}

TEST_F(GlobalHotKeyX11, ANewCombinationIsTakenAndTheOldOneFreed) {
  start();
  const KeyCombo ctrlAltK{KeyCombo::Key::character("k"),
                          Modifiers{Modifiers::option | Modifiers::command}};
  ASSERT_EQ(store_.set(ctrlAltK, EditableShortcut::globalRecord), std::nullopt);
  ASSERT_TRUE(waitUntil([this, &ctrlAltK] { return hotKey_->registeredCombo() == ctrlAltK; }));
  type("ctrl+alt+k");
  expectPresses(1);
  type("ctrl+alt+shift+r");
  expectPresses(1);
  OtherClient other;
  EXPECT_TRUE(other.grab(kR, kCtrlAltShift));
}

TEST_F(GlobalHotKeyX11, ALayoutChangeTakesTheKeyThatTypesTheCharacterNow) {
  const KeyCombo ctrlAltY{KeyCombo::Key::character("y"),
                          Modifiers{Modifiers::option | Modifiers::command}};
  ASSERT_EQ(store_.set(ctrlAltY, EditableShortcut::globalRecord), std::nullopt);
  int layoutChanges = 0;
  QObject::connect(grabber_, &platform::HotKeyGrabber::layoutChanged, [&] { ++layoutChanges; });
  start();
  type("ctrl+alt+y");
  expectPresses(1);
  ASSERT_EQ(presses_, 1);

  // The German layout types y on the key where the US one types z.
  ASSERT_TRUE(setLayout("de"));
  ASSERT_TRUE(waitUntil([&] { return layoutChanges >= 1; }));
  spin(0.3);
  ASSERT_FALSE(hotKey_->registrationFailed());
  type("ctrl+alt+y");
  expectPresses(2);
  OtherClient other;
  EXPECT_TRUE(other.grab(16, platform::kXControlMask | platform::kXMod1Mask));
  EXPECT_FALSE(other.grab(6, platform::kXControlMask | platform::kXMod1Mask));
}

}  // namespace
}  // namespace brimlet
