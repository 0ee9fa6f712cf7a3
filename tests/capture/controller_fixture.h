#pragma once

// A recording controller over fake recorders, settings in memory and a
// temporary recordings folder.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "../model/settings_fakes.h"
#include "capture/recording_controller.h"
#include "model/app_settings.h"
#include "model/look_preset_store.h"
#include "support/event_loop_wait.h"
#include "support/temp_dir.h"
#include "take_recorders_fake.h"

namespace brimlet::testing {

// Runs the event loop until `done` holds; false after `seconds`.
inline bool waitUntil(const std::function<bool()>& done, double seconds = 15) {
  return testing::runEventLoopUntil(done, seconds);
}

// Runs the event loop for `seconds`.
inline void spin(double seconds) {
  waitUntil([] { return false; }, seconds);
}

class ControllerTest : public ::testing::Test {
 public:
  static PickedSource displaySource();
  static PickedSource windowSource();

 protected:
  using Case = RecordingState::Case;

  ControllerTest() { makeController(); }

  void makeController() {
    RecordingController::Services services;
    services.recorders = recorders;
    services.looks = &looks;
    services.chooseRecordingFolder = [this](const std::filesystem::path& start) {
      openPanelStarts.push_back(start);
      return openPanelChoice;
    };
    services.moveToTrash = [this](const std::filesystem::path& folder) {
      if (trashFails) throw std::runtime_error("The Trash is full.");
      std::filesystem::remove_all(folder);
    };
    controller = std::make_unique<RecordingController>(settings, std::move(services));
  }

  // Every recording folder in the recordings folder.
  std::vector<std::filesystem::path> takes() const {
    std::vector<std::filesystem::path> found;
    if (!std::filesystem::exists(recordings)) return found;
    for (const auto& entry : std::filesystem::directory_iterator(recordings)) {
      if (entry.path().extension() == ".brimlet") found.push_back(entry.path());
    }
    return found;
  }

  bool run(Task<void> task, double seconds = 15) {
    return waitUntil([&] { return task.isDone(); }, seconds);
  }

  // Starts a take of `source` and waits until it records.
  void record(const PickedSource& source) {
    controller->sourcePicked(source);
    ASSERT_TRUE(run(controller->start()));
    ASSERT_TRUE(controller->state().is(Case::recording)) << controller->errorMessage().value_or("");
  }

  TempDir temp;
  std::filesystem::path recordings = temp / "Recordings";
  SpyDefaults defaults;
  FakePresence presence;
  FakeLoginItem loginItem;
  AppSettings settings{
      defaults, AppSettings::Environment{presence, loginItem, {}, [this] { return recordings; }}};
  LookPresetStore looks{defaults, temp / "Presets"};
  std::shared_ptr<FakeTakeRecorders> recorders = std::make_shared<FakeTakeRecorders>();
  std::optional<std::filesystem::path> openPanelChoice;
  std::vector<std::filesystem::path> openPanelStarts;
  bool trashFails = false;
  std::unique_ptr<RecordingController> controller;
};

inline PickedSource ControllerTest::displaySource() {
  PickedSource picked;
  picked.filter.style = platform::ContentFilter::Style::display;
  picked.filter.displayID = 7;
  picked.filter.pointPixelScale = 2;
  picked.source.kind = RecordingMeta::Source::Kind::display;
  picked.source.displayID = 7;
  picked.title = "Display";
  return picked;
}
inline PickedSource ControllerTest::windowSource() {
  PickedSource picked;
  picked.filter.style = platform::ContentFilter::Style::window;
  picked.filter.windowID = 42;
  picked.filter.pointPixelScale = 2;
  picked.source.kind = RecordingMeta::Source::Kind::window;
  picked.source.windowID = 42;
  picked.source.title = "Plan";
  picked.source.appName = "Editor";
  picked.title = "Editor: Plan";
  return picked;
}

}  // namespace brimlet::testing
