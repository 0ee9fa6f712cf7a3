#include <gtest/gtest.h>

#include <QThread>
#include <QThreadPool>

#include <atomic>
#include "base/work_pools.h"

#include "editor_test_support.h"

namespace brimlet::editor_testing {
namespace {

using PreviewWorkPoolTest = EditorModelTest;

// Work on the global pool waits behind whatever else the program queued there, and QPainter's
// raster engine hands its fills to that pool and waits for them.
TEST_F(PreviewWorkPoolTest, PreviewsAreBuiltOnTheEditorsOwnThreads) {
  std::atomic<int> builds = 0;
  std::atomic<int> onGlobalPool = 0;
  std::atomic<int> onEditorPool = 0;
  factory->beforeBuild = [&] {
    ++builds;
    if (qtRasterPool().contains(QThread::currentThread())) ++onGlobalPool;
    if (workPool(WorkPoolName::preview).isCurrentThread()) ++onEditorPool;
  };
  PreviewModel& editor = loaded();
  ASSERT_NE(editor.player(), nullptr);
  // A speed block rebuilds the preview.
  RecordingEdit edit = editor.edit();
  edit.speedSpans = {speedSpan(1, 2, 2)};
  editor.commit(edit);
  waitUntil([&] { return builds == 2; });
  settle();
  EXPECT_EQ(onGlobalPool, 0);
  EXPECT_EQ(onEditorPool, 2);
}

}  // namespace
}  // namespace brimlet::editor_testing
