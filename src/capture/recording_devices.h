#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_server.h"
#include "platform/camera/camera_source.h"
#include "platform/capture_access.h"
#include "platform/defaults.h"

namespace brimlet {

// What the recording controller knows and decides about the capture devices
// and the permissions: whether system sound is recorded, which microphone
// and camera are used, the lists offered, and the four permission flags. The
// choices persist in user defaults ("recordsSystemAudio", "microphoneID",
// "cameraID"). Every field notifies only when its value changes. Main thread.
class RecordingDevices : public QObject {
  Q_OBJECT

 public:
  // A capture device as the user picks it: its unique id and its name.
  struct Device {
    std::string id;
    std::string name;
    bool operator==(const Device&) const = default;
  };
  using Microphone = Device;
  using Camera = Device;

  // Reads the permission flags once, and "recordsSystemAudio" (absent: on
  // exactly when the screen can be captured). The lists start empty. The
  // services are shared with the recorders.
  RecordingDevices(platform::UserDefaults& defaults,
                   std::shared_ptr<platform::CaptureAccess> access,
                   std::shared_ptr<platform::AudioServer> sound,
                   std::shared_ptr<platform::CameraSystem> cameras, QObject* parent = nullptr);
  ~RecordingDevices() override;

  bool hasScreenRecording() const { return hasScreenRecording_; }
  bool hasInputMonitoring() const { return hasInputMonitoring_; }
  bool hasMicrophone() const { return hasMicrophone_; }
  bool hasCamera() const { return hasCamera_; }
  const std::vector<Microphone>& microphones() const { return microphones_; }
  const std::optional<std::string>& microphoneID() const { return microphoneID_; }
  const std::vector<Camera>& cameras() const { return cameras_; }
  const std::optional<std::string>& cameraID() const { return cameraID_; }
  bool recordsSystemAudio() const { return recordsSystemAudio_; }

  // Turns system sound on or off and stores the choice; turning it on
  // without screen capture opens the help for it (the choice stays on).
  void selectSystemAudio(bool on);
  // Chooses a microphone (none: no microphone) when sound may be recorded,
  // and stores the choice; refreshes the permission flags either way. The
  // checks answer at once, so no prompt is awaited.
  void selectMicrophone(const std::optional<std::string>& id);
  void selectCamera(const std::optional<std::string>& id);

  void refreshPermissions();
  // The lists as the devices are now; the stored choice is chosen again when
  // its device is listed (and access is granted), and left stored when not.
  void refreshMicrophones();
  void refreshCameras();

  // While on (the default), the microphone list refreshes by itself when the
  // sound server reports inputs added or removed. The controller turns it
  // off while a take runs.
  void setFollowsDeviceChanges(bool follows) { followsDeviceChanges_ = follows; }

 signals:
  void hasScreenRecordingChanged();
  void hasInputMonitoringChanged();
  void hasMicrophoneChanged();
  void hasCameraChanged();
  void microphonesChanged();
  void microphoneIDChanged();
  void camerasChanged();
  void cameraIDChanged();
  void recordsSystemAudioChanged();

 private:
  void setFlag(bool& field, bool value, void (RecordingDevices::*changed)());
  void setChoice(std::optional<std::string>& field, std::optional<std::string> value,
                 void (RecordingDevices::*changed)());
  void setDevices(std::vector<Device>& field, std::vector<Device> value,
                  void (RecordingDevices::*changed)());

  platform::UserDefaults& defaults_;
  std::shared_ptr<platform::CaptureAccess> access_;
  std::shared_ptr<platform::AudioServer> sound_;
  std::shared_ptr<platform::CameraSystem> cameraSystem_;
  bool hasScreenRecording_ = false;
  bool hasInputMonitoring_ = false;
  bool hasMicrophone_ = false;
  bool hasCamera_ = false;
  std::vector<Microphone> microphones_;
  std::optional<std::string> microphoneID_;
  std::vector<Camera> cameras_;
  std::optional<std::string> cameraID_;
  bool recordsSystemAudio_ = false;
  bool followsDeviceChanges_ = true;
};

}  // namespace brimlet
