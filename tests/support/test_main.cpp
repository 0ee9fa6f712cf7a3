// Test entry point shared by every test program: a QGuiApplication on the
// offscreen platform, so that fonts, painting and image codecs work headless.
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <clocale>
#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  QGuiApplication app(argc, argv);
  // Qt sets the C locale from the environment; tests run as under a user's
  // locale would, so that locale-dependent formatting shows up as a failure.
  return RUN_ALL_TESTS();
}
