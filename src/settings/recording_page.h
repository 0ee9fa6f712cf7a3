#pragma once

#include <optional>
#include <string>

#include "base/async_task.h"
#include "settings/settings_form.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;

namespace brimlet {

class AppSettings;
class RecordingController;
class RecordingDevices;

// The Recording page: the capture devices of the next recording (the
// controller's choices, shared with the record page, changed only while
// the controller is idle) and the standing recording options of
// AppSettings. A device pick goes to `devices`, which may refuse it: the
// pickers always show the controller's current choice.
class RecordingPage : public SettingsForm {
  Q_OBJECT

 public:
  RecordingPage(AppSettings& settings, RecordingController& controller, RecordingDevices& devices,
                QWidget* parent = nullptr);

  QWidget* devicesSection() const { return devicesSection_; }
  QCheckBox* systemAudioToggle() const { return systemAudio_; }
  QComboBox* microphonePicker() const { return microphone_; }
  QComboBox* cameraPicker() const { return camera_; }
  QButtonGroup* countdownSegments() const { return countdown_; }
  QCheckBox* livePreviewToggle() const { return livePreview_; }
  QCheckBox* floatingControlsToggle() const { return floatingControls_; }
  QCheckBox* hidesWindowToggle() const { return hidesWindow_; }

 private:
  void refresh();
  // Chooses a device (none: no device) and then shows the controller's choice.
  Task<void> pick(std::optional<std::string> id, bool microphone);

  AppSettings& settings_;
  RecordingController& controller_;
  RecordingDevices& devices_;
  QWidget* devicesSection_;
  QCheckBox* systemAudio_;
  QComboBox* microphone_;
  QComboBox* camera_;
  QButtonGroup* countdown_;
  QCheckBox* livePreview_;
  QCheckBox* floatingControls_;
  QCheckBox* hidesWindow_;
};

// "Off" for 0, else the seconds followed by " s".
QString countdownText(int seconds);

}  // namespace brimlet
