// A process that asks for the session bus where there is none must still end
// cleanly: libdbus then tries to start one for the X display, and loses a
// buffer when that fails (see scripts/lsan.supp), which the sanitizer build
// would report as a leak of the process.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <cstdlib>

#include "support/temp_dir.h"

namespace brimlet::platform {
namespace {

TEST(SessionBus, AskingWhereThereIsNoneEndsTheProcessCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const testing::TempDir runtime;
  EXPECT_EXIT(
      {
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        // A display, so that libdbus tries to start a bus for it.
        ::setenv("DISPLAY", ":65001", 1);
        QDBusConnection::sessionBus().isConnected();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace brimlet::platform
