#include "settings/recording_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <array>
#include <optional>

#include "capture/recording_controller.h"
#include "capture/recording_devices.h"
#include "model/app_settings.h"
#include "ui/hand_cursor.h"

namespace brimlet {

namespace {

constexpr std::array kCountdowns{0, 3, 5};

QCheckBox* makeToggle() {
  auto* toggle = new QCheckBox;
  handCursor(toggle);
  return toggle;
}

// "None" (no id) and then one entry per device, its id as the item's data.
template <class Device>
void fillDevicePicker(QComboBox* picker, const std::vector<Device>& devices,
                      const std::optional<std::string>& chosen) {
  const QSignalBlocker quiet(picker);
  picker->clear();
  picker->addItem(QStringLiteral("None"));
  for (const Device& device : devices) {
    picker->addItem(QString::fromStdString(device.name), QString::fromStdString(device.id));
  }
  const int at = chosen ? picker->findData(QString::fromStdString(*chosen)) : 0;
  picker->setCurrentIndex(at < 0 ? 0 : at);
}

std::optional<std::string> pickedID(const QComboBox* picker, int index) {
  const QVariant id = picker->itemData(index);
  if (!id.isValid()) return std::nullopt;
  return id.toString().toStdString();
}

}  // namespace

QString countdownText(int seconds) {
  return seconds == 0 ? QStringLiteral("Off") : QStringLiteral("%1 s").arg(seconds);
}

RecordingPage::RecordingPage(AppSettings& settings, RecordingController& controller,
                             RecordingDevices& devices, QWidget* parent)
    : SettingsForm(parent),
      settings_(settings),
      controller_(controller),
      devices_(devices),
      systemAudio_(makeToggle()),
      microphone_(new QComboBox),
      camera_(new QComboBox),
      countdown_(new QButtonGroup(this)),
      livePreview_(makeToggle()),
      floatingControls_(makeToggle()),
      hidesWindow_(makeToggle()) {
  for (QComboBox* picker : {microphone_, camera_}) {
    handCursor(picker);
    picker->setMinimumWidth(200);
  }
  SettingsSection* deviceRows = addSection();
  devicesSection_ = deviceRows;
  deviceRows->addRow(QStringLiteral("System audio"), systemAudio_,
                     QStringLiteral("Records what the sound server plays."));
  deviceRows->addRow(QStringLiteral("Microphone"), microphone_);
  deviceRows->addRow(QStringLiteral("Camera"), camera_,
                     QStringLiteral("Shown as a bubble, styled in the editor."));
  addFooter(QStringLiteral("The main window changes the same choices for the next recording."));

  SettingsSection* options = addSection();
  auto* segments = new QWidget;
  auto* segmentRow = new QHBoxLayout(segments);
  segmentRow->setContentsMargins(0, 0, 0, 0);
  segmentRow->setSpacing(0);
  for (int seconds : kCountdowns) {
    auto* segment = new QPushButton(countdownText(seconds));
    segment->setCheckable(true);
    segment->setMinimumWidth(56);
    handCursor(segment);
    countdown_->addButton(segment, seconds);
    segmentRow->addWidget(segment);
  }
  options->addRow(QStringLiteral("Countdown"), segments,
                  QStringLiteral("Time to get ready after pressing Record."));
  options->addRow(QStringLiteral("Live preview"), livePreview_,
                  QStringLiteral("A small live picture of the chosen source in the main window, "
                                 "in the look new recordings get. Uses the camera when one is "
                                 "chosen."));
  options->addRow(QStringLiteral("Floating controls"), floatingControls_,
                  QStringLiteral("A small panel with the time, Pause and Stop while recording. It "
                                 "never shows in the recording."));
  options->addRow(QStringLiteral("Hide the main window while recording"), hidesWindow_,
                  QStringLiteral("It comes back when the recording ends."));

  connect(systemAudio_, &QCheckBox::toggled, &devices_, &RecordingDevices::selectSystemAudio);
  connect(microphone_, &QComboBox::activated, this,
          [this](int index) { pick(pickedID(microphone_, index), true); });
  connect(camera_, &QComboBox::activated, this,
          [this](int index) { pick(pickedID(camera_, index), false); });
  connect(countdown_, &QButtonGroup::idClicked, &settings_, &AppSettings::setCountdown);
  connect(livePreview_, &QCheckBox::toggled, &settings_, &AppSettings::setShowsLivePreview);
  connect(floatingControls_, &QCheckBox::toggled, &settings_, &AppSettings::setShowsRecordingPanel);
  connect(hidesWindow_, &QCheckBox::toggled, &settings_,
          &AppSettings::setHidesMainWindowWhileRecording);

  for (auto signal :
       {&RecordingController::stateChanged, &RecordingController::recordsSystemAudioChanged,
        &RecordingController::microphonesChanged, &RecordingController::microphoneIDChanged,
        &RecordingController::camerasChanged, &RecordingController::cameraIDChanged}) {
    connect(&controller_, signal, this, &RecordingPage::refresh);
  }
  for (auto signal : {&AppSettings::countdownChanged, &AppSettings::showsLivePreviewChanged,
                      &AppSettings::showsRecordingPanelChanged,
                      &AppSettings::hidesMainWindowWhileRecordingChanged}) {
    connect(&settings_, signal, this, &RecordingPage::refresh);
  }
  refresh();
}

void RecordingPage::refresh() {
  devicesSection_->setEnabled(controller_.state().is(RecordingState::Case::idle));
  {
    const QSignalBlocker quiet(systemAudio_);
    systemAudio_->setChecked(controller_.recordsSystemAudio());
  }
  fillDevicePicker(microphone_, controller_.microphones(), controller_.microphoneID());
  fillDevicePicker(camera_, controller_.cameras(), controller_.cameraID());

  if (QAbstractButton* segment = countdown_->button(settings_.countdown())) {
    segment->setChecked(true);
  }
  const QSignalBlocker quietPreview(livePreview_);
  const QSignalBlocker quietPanel(floatingControls_);
  const QSignalBlocker quietHides(hidesWindow_);
  livePreview_->setChecked(settings_.showsLivePreview());
  floatingControls_->setChecked(settings_.showsRecordingPanel());
  hidesWindow_->setChecked(settings_.hidesMainWindowWhileRecording());
}

Task<void> RecordingPage::pick(std::optional<std::string> id, bool microphone) {
  // The devices outlive the page, which may close while the check runs.
  QPointer<RecordingPage> self(this);
  auto choosing =
      microphone ? devices_.selectMicrophone(std::move(id)) : devices_.selectCamera(std::move(id));
  co_await choosing;
  // Back to the controller's choice when the pick was refused.
  if (self) self->refresh();
}

}  // namespace brimlet
