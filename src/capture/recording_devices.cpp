#include "capture/recording_devices.h"

#include "base/main_thread.h"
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
  if (defaults_.object(systemAudioKey)) recordsSystemAudio_ = defaults_.boolean(systemAudioKey);
  if (sound_) {
    // The handler runs on the sound server's thread; the refresh on ours.
    // Clearing it in the destructor waits out a handler under way, and a
    // queued refresh dies with this object.
    sound_->setInputsChangedHandler([this] {
      QMetaObject::invokeMethod(this, &RecordingDevices::refreshMicrophones, Qt::QueuedConnection);
    });
  }
  refreshPermissions();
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

bool RecordingDevices::isQuerying() const {
  for (const Query& query : permissionQueries_) {
    if (query.running) return true;
  }
  return microphoneQuery_.running || cameraQuery_.running || choicesUnderWay_ > 0;
}

void RecordingDevices::settleIfIdle() {
  if (!isQuerying()) emit queriesSettled();
}

void RecordingDevices::selectSystemAudio(bool on) {
  BRIMLET_ASSERT_MAIN_THREAD();
  setFlag(recordsSystemAudio_, on, &RecordingDevices::recordsSystemAudioChanged);
  defaults_.set(systemAudioKey, on);
  // There is no prompt that could grant it: asking is checking again. The
  // last check tells; the next refresh corrects it.
  if (on && !hasScreenRecording_) openPrivacySettings(screenCaptureAnchor);
}

Task<void> RecordingDevices::selectMicrophone(std::optional<std::string> id) {
  return choose(std::move(id), true);
}

Task<void> RecordingDevices::selectCamera(std::optional<std::string> id) {
  return choose(std::move(id), false);
}

Task<void> RecordingDevices::choose(std::optional<std::string> id, bool microphone) {
  BRIMLET_ASSERT_MAIN_THREAD();
  if (frozen_) {
    (microphone ? microphoneChoiceOwed_ : cameraChoiceOwed_) = id;
    co_return;
  }
  std::optional<std::string>& field = microphone ? microphoneID_ : cameraID_;
  const char* key = microphone ? microphoneKey : cameraKey;
  const auto changed =
      microphone ? &RecordingDevices::microphoneIDChanged : &RecordingDevices::cameraIDChanged;
  refreshPermissions();
  if (!id) {
    setChoice(field, std::nullopt, changed);
    defaults_.remove(key);
    co_return;
  }
  ++choicesUnderWay_;
  auto asking = requestCaptureAccess(this, access_,
                                     microphone ? CaptureMediaType::audio : CaptureMediaType::video,
                                     microphone ? microphoneAnchor : cameraAnchor);
  const bool granted = co_await asking;
  --choicesUnderWay_;
  // Refused: the help for it is open, and the choice stays as it was.
  if (granted && frozen_) {
    // A take started while the check ran.
    (microphone ? microphoneChoiceOwed_ : cameraChoiceOwed_) = id;
  } else if (granted) {
    setChoice(field, *id, changed);
    defaults_.set(key, *id);
  }
  settleIfIdle();
}

void RecordingDevices::refreshPermissions() {
  BRIMLET_ASSERT_MAIN_THREAD();
  queryPermissions();
}

void RecordingDevices::refreshMicrophones() {
  BRIMLET_ASSERT_MAIN_THREAD();
  if (frozen_) {
    microphonesOwed_ = true;
    return;
  }
  queryMicrophones();
}

void RecordingDevices::refreshCameras() {
  BRIMLET_ASSERT_MAIN_THREAD();
  if (frozen_) {
    camerasOwed_ = true;
    return;
  }
  queryCameras();
}

void RecordingDevices::setFrozen(bool frozen) {
  BRIMLET_ASSERT_MAIN_THREAD();
  if (frozen_ == frozen) return;
  frozen_ = frozen;
  if (frozen_) return;
  if (auto choice = std::exchange(microphoneChoiceOwed_, std::nullopt)) selectMicrophone(*choice);
  if (auto choice = std::exchange(cameraChoiceOwed_, std::nullopt)) selectCamera(*choice);
  if (std::exchange(microphonesOwed_, false)) refreshMicrophones();
  if (std::exchange(camerasOwed_, false)) refreshCameras();
}

void RecordingDevices::queryPermissions() {
  // Each check on its own, so that a camera or a sound server that hangs
  // holds up only its own flag.
  queryFlag(permissionQueries_[0], &platform::CaptureAccess::canCaptureScreen,
            &RecordingDevices::hasScreenRecording_, &RecordingDevices::hasScreenRecordingChanged);
  queryFlag(permissionQueries_[1], &platform::CaptureAccess::canListenToInput,
            &RecordingDevices::hasInputMonitoring_, &RecordingDevices::hasInputMonitoringChanged);
  queryFlag(permissionQueries_[2], &platform::CaptureAccess::canRecordSound,
            &RecordingDevices::hasMicrophone_, &RecordingDevices::hasMicrophoneChanged);
  queryFlag(permissionQueries_[3], &platform::CaptureAccess::canUseCameras,
            &RecordingDevices::hasCamera_, &RecordingDevices::hasCameraChanged);
}

Task<void> RecordingDevices::queryFlag(Query& query, bool (platform::CaptureAccess::*check)(),
                                       bool RecordingDevices::*field,
                                       void (RecordingDevices::*changed)()) {
  if (query.running) {
    query.again = true;
    co_return;
  }
  query.running = true;
  do {
    query.again = false;
    auto checking = inBackground(this, [access = access_, check] { return (*access.*check)(); });
    const bool granted = co_await checking;
    setFlag(this->*field, granted, changed);
    // The first answer on screen capture decides system sound, unless it is stored.
    if (field == &RecordingDevices::hasScreenRecording_ && !std::exchange(screenKnown_, true) &&
        !defaults_.object(systemAudioKey)) {
      setFlag(recordsSystemAudio_, granted, &RecordingDevices::recordsSystemAudioChanged);
    }
  } while (query.again);
  query.running = false;
  settleIfIdle();
}

Task<void> RecordingDevices::queryMicrophones() {
  if (microphoneQuery_.running) {
    microphoneQuery_.again = true;
    co_return;
  }
  microphoneQuery_.running = true;
  do {
    microphoneQuery_.again = false;
    auto listing = inBackground(this, [sound = sound_, access = access_] {
      Listed listed;
      if (sound) {
        for (const platform::AudioInputDevice& input : sound->microphones()) {
          listed.devices.push_back({input.id, input.name});
        }
      }
      listed.granted = access->canRecordSound();
      return listed;
    });
    const Listed listed = co_await listing;
    if (frozen_) {
      microphonesOwed_ = true;
      break;
    }
    applyList(microphones_, microphoneID_, microphoneKey, listed,
              &RecordingDevices::microphonesChanged, &RecordingDevices::microphoneIDChanged);
  } while (microphoneQuery_.again);
  microphoneQuery_.running = false;
  settleIfIdle();
}

Task<void> RecordingDevices::queryCameras() {
  if (cameraQuery_.running) {
    cameraQuery_.again = true;
    co_return;
  }
  cameraQuery_.running = true;
  do {
    cameraQuery_.again = false;
    auto listing = inBackground(this, [cameras = cameraSystem_, access = access_] {
      Listed listed;
      if (cameras) {
        for (const platform::CameraDevice& camera : cameras->cameras()) {
          listed.devices.push_back({camera.id, camera.name});
        }
      }
      listed.granted = access->canUseCameras();
      return listed;
    });
    const Listed listed = co_await listing;
    if (frozen_) {
      camerasOwed_ = true;
      break;
    }
    applyList(cameras_, cameraID_, cameraKey, listed, &RecordingDevices::camerasChanged,
              &RecordingDevices::cameraIDChanged);
  } while (cameraQuery_.again);
  cameraQuery_.running = false;
  settleIfIdle();
}

void RecordingDevices::applyList(std::vector<Device>& list, std::optional<std::string>& choice,
                                 const char* key, const Listed& listed,
                                 void (RecordingDevices::*listChanged)(),
                                 void (RecordingDevices::*choiceChanged)()) {
  setDevices(list, listed.devices, listChanged);
  const std::optional<std::string> wanted = choice ? choice : defaults_.string(key);
  std::optional<std::string> chosen;
  if (wanted && listed.granted) {
    for (const Device& device : list) {
      if (device.id == *wanted) chosen = wanted;
    }
  }
  setChoice(choice, chosen, choiceChanged);
}

}  // namespace brimlet
