// Test entry point shared by every test program: a QGuiApplication (or a
// QApplication, for tests of widgets) on the offscreen platform, so that fonts,
// painting and image codecs work headless. Qt sets the C locale from the
// environment, so tests run as under the user's locale, except for the
// system's messages: those stay in the C locale, so that tests can compare
// the texts people read ("edit.json: No such file or directory"). As in the
// program, the work a test left on the work pools ends while the
// application still exists: it posts to it and paints.
#include <gtest/gtest.h>
#include <clocale>
#include <cstdlib>

#include "base/work_pools.h"
#include "support/stall_watchdog.h"

#ifdef BRIMLET_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  TestApplication app(argc, argv);
  std::setlocale(LC_MESSAGES, "C");
  if (const char* limit = std::getenv("BRIMLET_STALL_LIMIT_MS"); limit != nullptr && *limit) {
    brimlet::testing::startStallWatchdog(std::chrono::milliseconds(std::atoi(limit)));
  }
  const int result = RUN_ALL_TESTS();
  brimlet::testing::stopStallWatchdog();
  brimlet::shutDownWorkPools(std::chrono::seconds(30));
  return result;
}
