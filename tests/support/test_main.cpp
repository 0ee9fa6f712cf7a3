// Test entry point shared by every test program: a QGuiApplication (or a
// QApplication, for tests of widgets) on the offscreen platform, so that fonts,
// painting and image codecs work headless. Qt sets the C locale from the
// environment, so tests run as under the user's locale, except for the
// system's messages: those stay in the C locale, so that tests can compare
// the texts people read ("edit.json: No such file or directory"). As in the
// program, the work a test left on the lasting pools ends while the
// application still exists: it posts to it and paints.
#include <gtest/gtest.h>
#include <clocale>
#include <cstdlib>

#include "base/lasting_pool.h"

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
  const int result = RUN_ALL_TESTS();
  brimlet::waitForLastingPools(30000);
  return result;
}
