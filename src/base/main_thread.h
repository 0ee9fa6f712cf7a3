#pragma once

// The main thread owns every QObject model and every window. A function
// whose contract says "main thread" asserts it with
// BRIMLET_ASSERT_MAIN_THREAD() in debug builds, so that a call from a
// worker shows at once rather than as a rare race.

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

namespace brimlet {

// True on the application object's thread; true as well before there is
// an application object (start-up and tests set things up there).
inline bool isMainThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application == nullptr || QThread::currentThread() == application->thread();
}

}  // namespace brimlet

#define BRIMLET_ASSERT_MAIN_THREAD() \
  Q_ASSERT_X(::brimlet::isMainThread(), Q_FUNC_INFO, "called off the main thread")
