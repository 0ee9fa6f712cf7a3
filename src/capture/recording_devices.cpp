#include "capture/recording_devices.h"

#include "capture/privacy_settings.h"

namespace brimlet {

namespace {

constexpr const char* systemAudioKey = "recordsSystemAudio";
constexpr const char* microphoneKey = "microphoneID";
constexpr const char* cameraKey = "cameraID";

}  // namespace

RecordingDevices::RecordingDevices(platform::UserDefaults& defaults,
                                   std::shared_ptr<platform::CaptureAccess> access,
                                   std::shared_ptr<platform::AudioServer> sound,
                                   std::shared_ptr<platform::CameraSystem> cameras, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      access_(std::move(access)),
      sound_(std::move(sound)),
      cameraSystem_(std::move(cameras)) {
  hasScreenRecording_ = access_->canCaptureScreen();
  hasInputMonitoring_ = access_->canListenToInput();
  hasMicrophone_ = access_->canRecordSound();
  hasCamera_ = access_->canUseCameras();
  recordsSystemAudio_ =
      defaults_.object(systemAudioKey) ? defaults_.boolean(systemAudioKey) : hasScreenRecording_;
  if (sound_) {
    // The handler runs on the sound server's thread; the refresh on ours.
    // Clearing it in the destructor waits out a handler under way, and a
    // queued refresh dies with this object.
    sound_->setInputsChangedHandler([this] {
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (followsDeviceChanges_) refreshMicrophones();
          },
          Qt::QueuedConnection);
    });
  }
}

RecordingDevices::~RecordingDevices() {
  if (sound_) sound_->setInputsChangedHandler({});
}

void RecordingDevices::setFlag(bool& field, bool value, void (RecordingDevices::*changed)()) {
  if (field == value) return;
  field = value;
  emit(this->*changed)();
}

void RecordingDevices::setChoice(std::optional<std::string>& field,
                                 std::optional<std::string> value,
                                 void (RecordingDevices::*changed)()) {
  if (field == value) return;
  field = std::move(value);
  emit(this->*changed)();
}

void RecordingDevices::setDevices(std::vector<Device>& field, std::vector<Device> value,
                                  void (RecordingDevices::*changed)()) {
  if (field == value) return;
  field = std::move(value);
  emit(this->*changed)();
}

void RecordingDevices::selectSystemAudio(bool on) {
  setFlag(recordsSystemAudio_, on, &RecordingDevices::recordsSystemAudioChanged);
  defaults_.set(systemAudioKey, on);
  // There is no prompt that could grant it: asking is checking again.
  if (on && !access_->canCaptureScreen()) {
    openPrivacySettings(screenCaptureAnchor);
  }
}

void RecordingDevices::selectMicrophone(const std::optional<std::string>& id) {
  if (!id) {
    refreshPermissions();
    setChoice(microphoneID_, std::nullopt, &RecordingDevices::microphoneIDChanged);
    defaults_.remove(microphoneKey);
    return;
  }
  const bool granted = requestCaptureAccess(*access_, CaptureMediaType::audio, microphoneAnchor);
  refreshPermissions();
  if (!granted) return;
  setChoice(microphoneID_, *id, &RecordingDevices::microphoneIDChanged);
  defaults_.set(microphoneKey, *id);
}

void RecordingDevices::selectCamera(const std::optional<std::string>& id) {
  if (!id) {
    refreshPermissions();
    setChoice(cameraID_, std::nullopt, &RecordingDevices::cameraIDChanged);
    defaults_.remove(cameraKey);
    return;
  }
  const bool granted = requestCaptureAccess(*access_, CaptureMediaType::video, cameraAnchor);
  refreshPermissions();
  if (!granted) return;
  setChoice(cameraID_, *id, &RecordingDevices::cameraIDChanged);
  defaults_.set(cameraKey, *id);
}

void RecordingDevices::refreshPermissions() {
  setFlag(hasScreenRecording_, access_->canCaptureScreen(),
          &RecordingDevices::hasScreenRecordingChanged);
  setFlag(hasInputMonitoring_, access_->canListenToInput(),
          &RecordingDevices::hasInputMonitoringChanged);
  setFlag(hasMicrophone_, access_->canRecordSound(), &RecordingDevices::hasMicrophoneChanged);
  setFlag(hasCamera_, access_->canUseCameras(), &RecordingDevices::hasCameraChanged);
}

void RecordingDevices::refreshMicrophones() {
  std::vector<Device> listed;
  if (sound_) {
    for (const platform::AudioInputDevice& input : sound_->microphones()) {
      listed.push_back({input.id, input.name});
    }
  }
  setDevices(microphones_, std::move(listed), &RecordingDevices::microphonesChanged);
  const std::optional<std::string> wanted =
      microphoneID_ ? microphoneID_ : defaults_.string(microphoneKey);
  std::optional<std::string> chosen;
  if (wanted && access_->canRecordSound()) {
    for (const Device& device : microphones_) {
      if (device.id == *wanted) chosen = wanted;
    }
  }
  setChoice(microphoneID_, chosen, &RecordingDevices::microphoneIDChanged);
}

void RecordingDevices::refreshCameras() {
  std::vector<Device> listed;
  if (cameraSystem_) {
    for (const platform::CameraDevice& camera : cameraSystem_->cameras()) {
      listed.push_back({camera.id, camera.name});
    }
  }
  setDevices(cameras_, std::move(listed), &RecordingDevices::camerasChanged);
  const std::optional<std::string> wanted = cameraID_ ? cameraID_ : defaults_.string(cameraKey);
  std::optional<std::string> chosen;
  if (wanted && access_->canUseCameras()) {
    for (const Device& device : cameras_) {
      if (device.id == *wanted) chosen = wanted;
    }
  }
  setChoice(cameraID_, chosen, &RecordingDevices::cameraIDChanged);
}

}  // namespace brimlet
