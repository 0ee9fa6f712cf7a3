#pragma once

// Editor windows over generated takes for the window tests: private user defaults and shortcut
// store, the real preview player without sound, and an exporter the test finishes by hand.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>

#include "editor-ui/preview_window.h"
#include "editor/media_preview_factory.h"
#include "editor/preview_model.h"
#include "media/audio_output.h"
#include "platform/atomic_file.h"
#include "support/event_loop_wait.h"
#include "support/memory_defaults.h"
#include "support/stall_watchdog.h"
#include "support/temp_dir.h"
#include "tools/recording_fixture.h"
#include "ui/shortcut_store.h"

namespace brimlet::editor_ui_testing {

// Runs the event loop until `done` holds; fails the test after `timeoutMs` (loads of the
// sanitizer build on a loaded machine take seconds).
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
  const bool came = testing::runEventLoopUntil(done, timeoutMs / 1000.0);
  if (!came) ADD_FAILURE() << "gave up waiting after " << timeoutMs << " ms";
  return came;
}

inline void spin(int ms) { testing::runEventLoopFor(ms / 1000.0); }

// Delegates to the real factory; a build can be made to fail.
class SwitchableFactory : public PreviewFactory {
 public:
  explicit SwitchableFactory(std::shared_ptr<PreviewFrameSink> sink)
      : real_(
            std::move(sink), [] { return std::make_unique<media::NullAudioOutput>(); },
            MediaPreviewPlayer::Options{2}) {}

  PreviewBuild makePreviewItem(const RecordingBundle& bundle, const RecordingEdit& edit) override {
    if (fail) throw std::runtime_error("The screen video cannot be read.");
    return real_.makePreviewItem(bundle, edit);
  }
  std::unique_ptr<PreviewPlayer> makePlayer(std::shared_ptr<PreviewItem> item) override {
    return real_.makePlayer(std::move(item));
  }

  std::atomic<bool> fail = false;

 private:
  MediaPreviewFactory real_;
};

// Records what an export run asked of it; the test ends the export.
class HeldExporter : public RecordingExporter {
 public:
  void start(const RecordingBundle&, const std::filesystem::path& output,
             const std::optional<RecordingEdit>& edit, std::function<void(double)> onProgress,
             std::function<void(std::optional<std::string>)> onFinished) override {
    outputs.push_back(output);
    edits.push_back(edit);
    progress = std::move(onProgress);
    finished = std::move(onFinished);
  }

  std::vector<std::filesystem::path> outputs;
  std::vector<std::optional<RecordingEdit>> edits;
  std::function<void(double)> progress;
  std::function<void(std::optional<std::string>)> finished;
};

// A 10 s take of 160 × 90 at 10 fps, with clicks far enough apart for three automatic zooms.
inline fixtures::FixtureRecording tenSecondTake() {
  fixtures::FixtureRecording take;
  take.screen = fixtures::FixtureVideo{160, 90, 10, 100};
  take.clickTimes = {1.0, 4.5, 8.0};
  return take;
}

class EditorWindowTest : public ::testing::Test {
 protected:
  std::filesystem::path writeTake(const std::string& name = "Demo Take.brimlet",
                                  fixtures::FixtureRecording take = tenSecondTake()) {
    const std::filesystem::path folder = dir_ / name;
    // The test's own set-up (an encoder and an fsync), no stall of the editor.
    const testing::StallWatchdogPause pause;
    fixtures::writeFixtureRecording(folder, take);
    return folder;
  }

  std::unique_ptr<PreviewWindow> makeWindow(const std::filesystem::path& folder) {
    PreviewWindowServices services;
    services.defaults = &defaults_;
    services.shortcuts = &store_;
    services.makeFactory = [this](std::shared_ptr<PreviewFrameSink> sink) {
      factory_ = std::make_shared<SwitchableFactory>(std::move(sink));
      return factory_;
    };
    services.exportServices.exporter = exporter_;
    services.exportServices.chooseOutputFile = [this](const SaveDialogRequest& request) {
      requests_.push_back(request);
      if (onSaveDialog_) onSaveDialog_();
      return choice_;
    };
    services.exportServices.afterExport = [this] { return afterExport_; };
    services.exportServices.reveal = [this](const std::filesystem::path& file) {
      revealed_.push_back(file);
    };
    services.exportServices.open = [](const std::filesystem::path&) {};
    auto window = std::make_unique<PreviewWindow>(folder, std::move(services));
    window->resize(1280, 800);
    return window;
  }

  // Shows the window, makes it the active one and waits for the load.
  void showAndLoad(PreviewWindow& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(waitUntil([&] { return !window.model().isLoading() && window.model().player(); }));
    // The first frame settles the playhead.
    waitUntil([&] { return !window.model().isSeeking(); });
  }

  void writeEdit(const std::filesystem::path& folder, const std::string& json) {
    platform::writeFileAtomically(folder / "edit.json", json);
  }

  testing::TempDir dir_;
  testing::MemoryDefaults defaults_;
  ShortcutStore store_{defaults_};
  std::shared_ptr<SwitchableFactory> factory_;
  std::shared_ptr<HeldExporter> exporter_ = std::make_shared<HeldExporter>();
  std::optional<std::filesystem::path> choice_ = dir_ / "out.mp4";
  AppSettings::AfterExport afterExport_ = AppSettings::AfterExport::nothing;
  std::function<void()> onSaveDialog_;
  std::vector<SaveDialogRequest> requests_;
  std::vector<std::filesystem::path> revealed_;
};

}  // namespace brimlet::editor_ui_testing
