#include "settings/permissions_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <array>
#include <string_view>

#include "capture/privacy_settings.h"
#include "capture/recording_controller.h"
#include "platform/capture_access.h"
#include "ui/hand_cursor.h"
#include "ui/palette_colors.h"

namespace brimlet {

namespace {

struct Permission {
  const char* title;
  const char* detail;
  bool (RecordingController::*granted)() const;
  void (RecordingController::*changed)();
  const char* anchor;
};

const std::array<Permission, 4>& permissions() {
  static const std::array<Permission, 4> table{{
      {"Screen Recording", "The display server lets Brimlet read the screen. Every take needs it.",
       &RecordingController::hasScreenRecording, &RecordingController::hasScreenRecordingChanged,
       screenCaptureAnchor},
      {"Input Monitoring",
       "Brimlet can listen to the keyboard and the mouse (on Wayland: read the input devices). "
       "Needed to record clicks and keys.",
       &RecordingController::hasInputMonitoring, &RecordingController::hasInputMonitoringChanged,
       inputMonitoringAnchor},
      {"Microphone", "The sound server answers. Needed for the microphone and system audio.",
       &RecordingController::hasMicrophone, &RecordingController::hasMicrophoneChanged,
       microphoneAnchor},
      {"Camera", "A video device can be opened. Needed for the webcam.",
       &RecordingController::hasCamera, &RecordingController::hasCameraChanged, cameraAnchor},
  }};
  return table;
}

QColor greenColor(const QPalette& palette) {
  return isDarkPalette(palette) ? QColor(48, 209, 88) : QColor(40, 160, 70);
}

}  // namespace

PermissionsPage::PermissionsPage(RecordingController& controller,
                                 std::function<bool()> hasVideoDevices, QWidget* parent)
    : SettingsForm(parent), controller_(controller), hasVideoDevices_(std::move(hasVideoDevices)) {
  SettingsSection* section = addSection();
  for (const Permission& permission : permissions()) {
    auto* controls = new QWidget;
    auto* layout = new QHBoxLayout(controls);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    Row row{new QLabel, new QPushButton(QStringLiteral("Allow…"))};
    QFont semibold = row.status->font();
    semibold.setWeight(QFont::DemiBold);
    row.status->setFont(semibold);
    handCursor(row.allow);
    layout->addWidget(row.status);
    layout->addWidget(row.allow);
    section->addRow(QString::fromUtf8(permission.title), controls,
                    QString::fromUtf8(permission.detail));
    // The desktop has no prompt to raise and no pane to open: the help says
    // what to do, and the row turns when the user comes back.
    connect(row.allow, &QPushButton::clicked, this,
            [anchor = permission.anchor] { openPrivacySettings(anchor); });
    connect(&controller_, permission.changed, this, &PermissionsPage::refresh);
    rows_.push_back(row);
  }
  addFooter(QStringLiteral("Changes in system settings show here when you come back to Brimlet."));
  refresh();
}

void PermissionsPage::refresh() {
  for (size_t i = 0; i < rows_.size(); ++i) {
    const bool granted = (controller_.*(permissions()[i].granted))();
    // A machine without a camera has nothing to allow.
    const bool absent = !granted && permissions()[i].anchor == std::string_view(cameraAnchor) &&
                        hasVideoDevices_ && !hasVideoDevices_();
    QLabel* status = rows_[i].status;
    QPalette colors = status->palette();
    if (absent) {
      status->setText(QStringLiteral("No camera found"));
      colors.setColor(QPalette::WindowText, secondaryTextColor(colors));
    } else {
      status->setText(granted ? QStringLiteral("Allowed") : QStringLiteral("Missing"));
      colors.setColor(QPalette::WindowText, granted ? greenColor(colors) : systemRedColor(colors));
    }
    status->setPalette(colors);
    rows_[i].allow->setVisible(!granted && !absent);
  }
}

}  // namespace brimlet
