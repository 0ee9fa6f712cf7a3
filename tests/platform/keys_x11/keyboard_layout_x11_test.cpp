#include <gtest/gtest.h>
#include <xcb/xcb.h>

// xcb's XKB header names a field `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdlib>

#include "platform/keys/keyboard_layout.h"
#include "platform/keys/keyboard_layout_watcher.h"
#include "support/event_loop_wait.h"

namespace brimlet::platform {
namespace {

bool setLayout(const QStringList& arguments) {
  return QProcess::execute("setxkbmap", arguments) == 0;
}

// Locks the core keyboard's group, as a layout switch by the user does.
void lockGroup(int group) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(connection));
  xcb_xkb_use_extension_reply_t* use =
      xcb_xkb_use_extension_reply(connection, xcb_xkb_use_extension(connection, 1, 0), nullptr);
  ASSERT_NE(use, nullptr);
  std::free(use);
  xcb_generic_error_t* error = xcb_request_check(
      connection, xcb_xkb_latch_lock_state_checked(connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1,
                                                   static_cast<std::uint8_t>(group), 0, 0, 0));
  EXPECT_EQ(error, nullptr);
  std::free(error);
  xcb_disconnect(connection);
}

// Runs the event loop until `count` reaches `target` or five seconds pass.
bool waitFor(const int& count, int target) {
  return testing::runEventLoopUntil([&] { return count >= target; }, 5);
}

class KeyboardLayoutX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X server";
    // An X server resets its keymap when its last client leaves; this
    // connection keeps each layout set by setxkbmap in place.
    keepAlive_ = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(keepAlive_));
    ASSERT_TRUE(setLayout({"us"}));
  }
  void TearDown() override {
    if (keepAlive_ == nullptr) return;
    setLayout({"us"});
    xcb_disconnect(keepAlive_);
  }

  xcb_connection_t* keepAlive_ = nullptr;
};

TEST_F(KeyboardLayoutX11, ReadsTheServersLayoutAndHearsItChange) {
  const auto us = KeyboardLayout::current();
  ASSERT_NE(us, nullptr);
  EXPECT_EQ(us->text(16, false), "y");

  KeyboardLayoutWatcher watcher;
  ASSERT_TRUE(watcher.isWatching());
  int changes = 0;
  QObject::connect(&watcher, &KeyboardLayoutWatcher::layoutChanged, [&] { ++changes; });

  ASSERT_TRUE(setLayout({"de"}));
  ASSERT_TRUE(waitFor(changes, 1));
  const auto german = KeyboardLayout::current();
  ASSERT_NE(german, nullptr);
  EXPECT_EQ(german->text(16, false), "z");
  EXPECT_EQ(german->text(50, false), "^");
}

TEST_F(KeyboardLayoutX11, FollowsTheActiveGroup) {
  ASSERT_TRUE(setLayout({"-layout", "us,de"}));
  KeyboardLayoutWatcher watcher;
  int changes = 0;
  QObject::connect(&watcher, &KeyboardLayoutWatcher::layoutChanged, [&] { ++changes; });

  lockGroup(1);
  ASSERT_TRUE(waitFor(changes, 1));
  const auto second = KeyboardLayout::current();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->text(16, false), "z");

  lockGroup(0);
  ASSERT_TRUE(waitFor(changes, 2));
  EXPECT_EQ(KeyboardLayout::current()->text(16, false), "y");
}

}  // namespace
}  // namespace brimlet::platform
