#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/capture_access.h"
#include "settings/settings_form.h"

class QLabel;
class QPushButton;

namespace brimlet {

class RecordingController;

// The Permissions page: the four permissions recording depends on, whether
// each is granted, and for a missing one an "Allow…" button that opens the
// help saying what the desktop needs. The rows follow the controller's
// flags, which the settings view has re-read when the user comes back.
class PermissionsPage : public SettingsForm {
  Q_OBJECT

 public:
  // `hasVideoDevices` tells a machine without a camera (the row reads "No
  // camera found", with nothing to allow) from a camera that is refused.
  explicit PermissionsPage(RecordingController& controller,
                           std::function<bool()> hasVideoDevices = platform::hasVideoDevices,
                           QWidget* parent = nullptr);

  struct Row {
    QLabel* status;
    QPushButton* allow;
  };
  // In the order Screen Recording, Input Monitoring, Microphone, Camera.
  const std::vector<Row>& rows() const { return rows_; }

 private:
  void refresh();

  RecordingController& controller_;
  std::function<bool()> hasVideoDevices_;
  std::vector<Row> rows_;
};

}  // namespace brimlet
