#pragma once

// An editor model over a small recording folder (meta.json and events.json, no video) with the
// fake player, private user defaults and an undo stack.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUndoStack>
#include <functional>
#include <memory>
#include "base/work_pools.h"
#include "support/event_loop_wait.h"

#include "editor/preview_model.h"
#include "fake_preview_player.h"
#include "platform/defaults.h"
#include "render_plan_test_support.h"

namespace brimlet::editor_testing {

// Runs the event loop until `done` holds; fails the test after 30 seconds (plan builds of the
// sanitizer build on a loaded machine take seconds).
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
  const bool came = testing::runEventLoopUntil(
      [&] {
        if (done()) return true;
        workPool(WorkPoolName::preview).waitForDone(1);
        return false;
      },
      timeoutMs / 1000.0);
  if (!came) ADD_FAILURE() << "gave up waiting after " << timeoutMs << " ms";
  return came;
}

// Runs the event loop for `ms` milliseconds.
inline void spin(int ms) { testing::runEventLoopFor(ms / 1000.0); }

inline InputEvent keyDown(double t, std::int64_t keyCode = 0) {
  InputEvent event;
  event.t = t;
  event.kind = InputEvent::Kind::keyDown;
  event.keyCode = keyCode;
  return event;
}

inline SpeedSpan speedSpan(double start, double end, double speed,
                           std::optional<bool> mutesSound = std::nullopt) {
  SpeedSpan span = makeSpan<SpeedSpan>(start, end);
  span.speed = speed;
  span.mutesSound = mutesSound;
  return span;
}

inline ZoomSegment zoom(double start, double end) {
  ZoomSegment segment = makeSpan<ZoomSegment>(start, end);
  segment.focus = {100, 100};
  return segment;
}

class EditorModelTest : public ::testing::Test {
 protected:
  explicit EditorModelTest(double duration = 20, std::vector<InputEvent> events = {})
      : recording(std::move(events), duration),
        defaults(recording.dir.path() / "defaults.json"),
        factory(std::make_shared<FakePreviewFactory>()) {}

  ~EditorModelTest() override {
    model.reset();
    workPool(WorkPoolName::preview).waitForDone();
    QCoreApplication::processEvents();
  }

  PreviewModel& makeModel() {
    PreviewModelServices services;
    services.factory = factory;
    services.defaults = &defaults;
    model = std::make_unique<PreviewModel>(recording.bundle.folder, std::move(services));
    model->setUndoStack(&undoStack);
    return *model;
  }

  // A model with its preview loaded and the first seek finished.
  PreviewModel& loaded() {
    makeModel();
    model->load();
    waitUntil([&] { return !model->isLoading(); });
    if (model->player() != nullptr) finishSeeks();
    return *model;
  }

  FakePreviewPlayer& player() { return *factory->player; }
  FakePreviewItem& item() { return *player().fakeItem(); }

  // Completes every seek in flight and lets the model handle the completions.
  void finishSeeks() {
    while (!player().pendingCompletions.empty()) {
      player().completeSeek();
      QCoreApplication::processEvents();
    }
  }

  // Lets queued work (plan builds, rebuilds) finish.
  void settle() {
    waitForSaves();
    for (int i = 0; i < 5; ++i) {
      workPool(WorkPoolName::preview).waitForDone();
      QCoreApplication::processEvents();
    }
  }

  // Lets the writes of edit.json under way land (they run on a worker).
  void waitForSaves() const {
    if (model) waitUntil([&] { return !model->isSavingEdit(); });
  }

  std::optional<RecordingEdit> editOnDisk() const {
    waitForSaves();
    if (!std::filesystem::exists(recording.bundle.editFile())) return std::nullopt;
    return RecordingEdit::decodeJSON(testing::readFile(recording.bundle.editFile()));
  }

  compositor_testing::Recording recording;
  platform::JsonFileDefaults defaults;
  std::shared_ptr<FakePreviewFactory> factory;
  QUndoStack undoStack;
  std::unique_ptr<PreviewModel> model;
};

}  // namespace brimlet::editor_testing
