#pragma once

#include <QObject>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async_task.h"
#include "platform/audio/audio_server.h"
#include "platform/camera/camera_source.h"
#include "platform/capture_access.h"
#include "platform/defaults.h"

namespace brimlet {

// What the recording controller knows and decides about the capture devices
// and the permissions: whether system sound is recorded, which microphone
// and camera are used, the lists offered, and the four permission flags. The
// choices persist in user defaults ("recordsSystemAudio", "microphoneID",
// "cameraID"). Every field notifies only when its value changes. Main thread
// (asserted in debug builds).
//
// Nothing here waits on a device or a server: the checks and the lists are
// asked for on the pool of waiting work (base/work_pools.h), and the fields
// show the last known state until the answer comes. One query of each kind
// runs at a time; a refresh asked for meanwhile runs once after it, so a
// server that hangs holds up no thread more than once.
//
// While frozen (a take runs), the lists and the chosen microphone and camera
// stay as they are: refreshes, the server's notices and choices made
// meanwhile are kept, and apply when the freeze ends.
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

  // Asks for the permission flags at once, and reads "recordsSystemAudio"
  // (absent: on exactly when the screen can be captured, once the first
  // check has told). The flags start false and the lists empty. The services
  // are shared with the recorders and called from worker threads.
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
  // check runs in the background; no prompt is awaited.
  Task<void> selectMicrophone(std::optional<std::string> id);
  Task<void> selectCamera(std::optional<std::string> id);

  void refreshPermissions();
  // The lists as the devices are now; the stored choice is chosen again when
  // its device is listed (and access is granted), and left stored when not.
  // The microphone list also refreshes by itself when the sound server
  // reports inputs added or removed.
  void refreshMicrophones();
  void refreshCameras();

  // The binding freezes the devices while the controller is not idle.
  void setFrozen(bool frozen);
  bool isFrozen() const { return frozen_; }
  // True while a check, a list or a choice is being asked for.
  bool isQuerying() const;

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
  // The last query under way ended.
  void queriesSettled();

 private:
  struct Listed {
    std::vector<Device> devices;
    bool granted = false;
  };
  // One kind of query: at most one runs; one more is owed when asked again.
  struct Query {
    bool running = false;
    bool again = false;
  };
  void queryPermissions();
  Task<void> queryFlag(Query& query, bool (platform::CaptureAccess::*check)(),
                       bool RecordingDevices::*field, void (RecordingDevices::*changed)());
  Task<void> queryMicrophones();
  Task<void> queryCameras();
  void applyList(std::vector<Device>& list, std::optional<std::string>& choice, const char* key,
                 const Listed& listed, void (RecordingDevices::*listChanged)(),
                 void (RecordingDevices::*choiceChanged)());
  Task<void> choose(std::optional<std::string> id, bool microphone);
  void settleIfIdle();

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
  bool screenKnown_ = false;
  // Screen, input, sound and cameras.
  std::array<Query, 4> permissionQueries_;
  Query microphoneQuery_;
  Query cameraQuery_;
  int choicesUnderWay_ = 0;
  bool frozen_ = false;
  // What came while frozen.
  bool microphonesOwed_ = false;
  bool camerasOwed_ = false;
  std::optional<std::optional<std::string>> microphoneChoiceOwed_;
  std::optional<std::optional<std::string>> cameraChoiceOwed_;
};

}  // namespace brimlet
