#include "capture/recording_devices_binding.h"

namespace brimlet {

namespace {

template <class Target>
std::vector<Target> converted(const std::vector<RecordingDevices::Device>& devices) {
  std::vector<Target> out;
  for (const auto& device : devices) out.push_back({device.id, device.name});
  return out;
}

}  // namespace

void mirrorRecordingDevices(RecordingDevices& devices, RecordingController& controller) {
  RecordingDevices* source = &devices;
  RecordingController* target = &controller;
  auto flags = [source, target] {
    target->setHasScreenRecording(source->hasScreenRecording());
    target->setHasInputMonitoring(source->hasInputMonitoring());
    target->setHasMicrophone(source->hasMicrophone());
    target->setHasCamera(source->hasCamera());
    target->setRecordsSystemAudio(source->recordsSystemAudio());
  };
  auto microphones = [source, target] {
    target->setMicrophones(converted<RecordingController::Microphone>(source->microphones()));
    target->setMicrophoneID(source->microphoneID());
  };
  auto cameras = [source, target] {
    target->setCameras(converted<RecordingController::Camera>(source->cameras()));
    target->setCameraID(source->cameraID());
  };
  flags();
  microphones();
  cameras();
  for (auto signal :
       {&RecordingDevices::hasScreenRecordingChanged, &RecordingDevices::hasInputMonitoringChanged,
        &RecordingDevices::hasMicrophoneChanged, &RecordingDevices::hasCameraChanged,
        &RecordingDevices::recordsSystemAudioChanged}) {
    QObject::connect(source, signal, target, flags);
  }
  for (auto signal :
       {&RecordingDevices::microphonesChanged, &RecordingDevices::microphoneIDChanged}) {
    QObject::connect(source, signal, target, microphones);
  }
  for (auto signal : {&RecordingDevices::camerasChanged, &RecordingDevices::cameraIDChanged}) {
    QObject::connect(source, signal, target, cameras);
  }
  // A take records with the devices it started with: what changes during
  // the countdown, the take or its finishing shows once it is idle again.
  auto freeze = [source, target] {
    source->setFrozen(!target->state().is(RecordingState::Case::idle));
  };
  freeze();
  QObject::connect(target, &RecordingController::stateChanged, source, freeze);
}

void useRecordingDevices(RecordingDevices& devices, RecordingController::Services& services) {
  RecordingDevices* source = &devices;
  services.refreshPermissions = [source](RecordingController&) { source->refreshPermissions(); };
  services.refreshDevices = [source](RecordingController&) {
    source->refreshMicrophones();
    source->refreshCameras();
  };
}

}  // namespace brimlet
