#pragma once

// The main window's pages over a recording controller of fake recorders, a
// live preview that only counts its engines, settings in memory, a
// temporary library and a source picker that only counts its showings.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <fstream>

#include "../capture/controller_fixture.h"
#include "capture/live_preview.h"
#include "library/record_controls.h"
#include "model/recording_bundle.h"
#include "model/recording_meta.h"
#include "ui/app_updates.h"
#include "ui/main_navigation.h"
#include "ui/shortcut_store.h"

namespace brimlet::testing {

struct CountingEngine final : LivePreviewEngine {
  void start() override {}
  void stop() override {}
};

struct CountingPicker final : SourcePickerPresenter {
  explicit CountingPicker(int* counter) : shown(counter) {}
  void present(const std::vector<std::uint32_t>&,
               std::function<void(SourcePickerOutcome)> done) override {
    ++*shown;
    pending = std::move(done);
  }
  void raise() override {}
  int* shown;
  std::function<void(SourcePickerOutcome)> pending;
};

class WindowTest : public ControllerTest {
 protected:
  WindowTest() {
    RecordingController::Services services;
    services.recorders = recorders;
    services.looks = &looks;
    services.pickerPresenter = std::make_unique<CountingPicker>(&pickerShown);
    services.livePreview = std::make_unique<LivePreview>(
        [this](const LivePreview::Configuration& configuration, std::function<void(QImage)>) {
          previewSources.push_back(configuration.source.title);
          return std::make_shared<CountingEngine>();
        });
    services.moveToTrash = [](const std::filesystem::path& folder) {
      std::filesystem::remove_all(folder);
    };
    controller = std::make_unique<RecordingController>(settings, std::move(services));
  }

  // A recording folder with a meta.json of `duration` seconds.
  std::filesystem::path makeRecording(const std::filesystem::path& folder, const std::string& name,
                                      double duration) {
    const std::filesystem::path take = folder / (name + ".brimlet");
    std::filesystem::create_directories(take);
    RecordingMeta meta;
    meta.createdAt = Date{} + std::chrono::hours(480'000);
    meta.duration = duration;
    std::ofstream(take / "meta.json") << encodeRecordingJson(meta);
    return take;
  }

  // The device choices, logged as "audio on", "mic usb", "camera none".
  DeviceChoices loggedChoices() {
    auto name = [](const std::optional<std::string>& id) { return id.value_or("none"); };
    return {[this](bool on) { choices.push_back(on ? "audio on" : "audio off"); },
            [this, name](const auto& id) { choices.push_back("mic " + name(id)); },
            [this, name](const auto& id) { choices.push_back("camera " + name(id)); }};
  }

  MainNavigation navigation{defaults};
  ShortcutStore shortcuts{defaults};
  AppUpdates updates{makePlatformUpdater()};
  int pickerShown = 0;
  std::vector<std::string> previewSources;
  std::vector<std::string> choices;
};

}  // namespace brimlet::testing
