#pragma once

// An editor model over a small recording folder (meta.json and events.json, no video) with the
// fake player, and the inspector's stores on private user defaults.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <QUndoStack>
#include <algorithm>
#include <functional>
#include <memory>
#include "base/work_pools.h"

#include "editor-ui/inspector/editor_inspector.h"
#include "editor/preview_model.h"
#include "editor_test_support.h"
#include "fake_preview_player.h"
#include "model/look_preset_store.h"
#include "platform/capture_access.h"
#include "platform/defaults.h"
#include "render_plan_test_support.h"
#include "ui/shortcut_store.h"

namespace brimlet::inspector_testing {

using editor_testing::waitUntil;

// A clock for the model's colour-commit wait that moves only when a test advances it.
class ManualDelays {
 public:
  void start(int ms, std::function<void()> fire) {
    pending_.push_back({now_ + ms, std::move(fire)});
  }

  // Moves the clock on by `ms` and fires every wait that has ended by then, in order.
  void advance(int ms) {
    now_ += ms;
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Wait& a, const Wait& b) { return a.due < b.due; });
    while (!pending_.empty() && pending_.front().due <= now_) {
      std::function<void()> fire = std::move(pending_.front().fire);
      pending_.erase(pending_.begin());
      fire();
    }
  }

 private:
  struct Wait {
    long long due;
    std::function<void()> fire;
  };
  long long now_ = 0;
  std::vector<Wait> pending_;
};

// Input listening as a test sets it; counts the checks.
class FakeCaptureAccess : public platform::CaptureAccess {
 public:
  bool canCaptureScreen() override { return true; }
  bool canListenToInput() override {
    ++inputChecks;
    return listens;
  }
  bool canRecordSound() override { return true; }
  bool canUseCameras() override { return true; }

  bool listens = true;
  int inputChecks = 0;
};

class InspectorTest : public ::testing::Test {
 protected:
  explicit InspectorTest(double duration = 20, std::vector<InputEvent> events = {})
      : recording(std::move(events), duration),
        defaults(recording.dir.path() / "defaults.json"),
        presets(defaults, recording.dir.path() / "presets"),
        shortcuts(defaults),
        factory(std::make_shared<editor_testing::FakePreviewFactory>()) {}

  ~InspectorTest() override {
    inspectors.clear();
    model.reset();
    workPool(WorkPoolName::preview).waitForDone();
    qtRasterPool().waitForDone();
    QCoreApplication::processEvents();
  }

  PreviewModel& makeModel() {
    PreviewModelServices services;
    services.factory = factory;
    services.defaults = &defaults;
    services.presets = &presets;
    if (manualDelays) {
      services.startDelay = [this](int ms, std::function<void()> fire) {
        delays.start(ms, std::move(fire));
      };
    }
    services.chooseImage = [this](const QString&, const std::optional<std::filesystem::path>&) {
      ++imageChoices;
      return chosenImage;
    };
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

  // Moves the playhead of a loaded model to t.
  void seekTo(double t) {
    model->seek(t);
    finishSeeks();
  }

  void finishSeeks() {
    auto& player = *factory->player;
    while (!player.pendingCompletions.empty()) {
      player.completeSeek();
      QCoreApplication::processEvents();
    }
  }

  InspectorServices services() { return {&defaults, &presets, &shortcuts, &access}; }

  EditorInspector& makeInspector() {
    if (!model) makeModel();
    inspectors.push_back(std::make_unique<EditorInspector>(*model, services()));
    inspectors.back()->resize(EditorInspector::idealWidth, 900);
    return *inspectors.back();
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

  // Commits a change of the current edit as a hand-edited edit.json would bring it.
  void setEdit(const std::function<void(RecordingEdit&)>& change) {
    RecordingEdit edit = model->edit();
    change(edit);
    model->commit(edit);
    undoStack.clear();
  }

  compositor_testing::Recording recording;
  platform::JsonFileDefaults defaults;
  LookPresetStore presets;
  ShortcutStore shortcuts;
  std::shared_ptr<editor_testing::FakePreviewFactory> factory;
  QUndoStack undoStack;
  std::unique_ptr<PreviewModel> model;
  std::vector<std::unique_ptr<EditorInspector>> inspectors;
  std::optional<std::filesystem::path> chosenImage;
  // Set before makeModel: the colour commits wait on `delays` instead of a timer.
  bool manualDelays = false;
  ManualDelays delays;
  FakeCaptureAccess access;
  int imageChoices = 0;
};

}  // namespace brimlet::inspector_testing
