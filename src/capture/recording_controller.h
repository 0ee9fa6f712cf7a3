#pragma once

// The one object behind every recording control: the state of the take and
// its ticking clock, the next recording's name, the recent recordings, the
// picked source, the devices and the last failure's message. It starts a
// take (recorders in a fixed order on one pause clock), stops and finishes
// it into the recording folder, and runs the file actions of the library.
//
// Main thread only. Observed fields notify their signal only when a store
// changes them, except pickedSource, whose every store notifies. The
// sequences that wait (start, stop, choosing a source, finishing whatever
// runs) are Tasks (base/async_task.h): they resume on the main thread
// and are abandoned, untouched, when the controller is gone.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async_task.h"
#include "capture/live_preview.h"
#include "capture/picked_source.h"
#include "capture/recording_state.h"
#include "capture/source_picker_presenter.h"
#include "capture/take_recorders.h"
#include "capture/take_recovery.h"
#include "export/recording_export.h"
#include "model/recent_recording.h"
#include "model/recording_bundle.h"
#include "model/recording_meta.h"

namespace brimlet {

class AppSettings;
class LookPresetStore;
class PauseClock;
class SourcePicker;
class TakeJournal;

class RecordingController : public QObject {
  Q_OBJECT

 public:
  using State = RecordingState;

  struct Microphone {
    std::string id;
    std::string name;
    bool operator==(const Microphone&) const = default;
  };
  struct Camera {
    std::string id;
    std::string name;
    bool operator==(const Camera&) const = default;
  };

  // What the controller reaches beyond the recorders; each member left empty
  // takes the default its comment names.
  struct Services {
    // Required.
    std::shared_ptr<TakeRecorders> recorders;
    // The window in which the user picks a source; none: choosing a source
    // fails with a message.
    std::unique_ptr<SourcePickerPresenter> pickerPresenter;
    // Default: LookPresetStore::shared().
    LookPresetStore* looks = nullptr;
    // Default: a live preview over the desktop's capture.
    std::unique_ptr<LivePreview> livePreview;
    RecordingExportServices exportServices;
    // The modal folder chooser of "open a recording" (folders only, one,
    // starting in the given folder, confirmed with "Open"); none when
    // cancelled. Default: always cancelled.
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path& start)>
        chooseRecordingFolder;
    // Moves a folder to the Trash; throws std::system_error (or another
    // std::exception) with the reason. Default: the freedesktop Trash.
    std::function<void(const std::filesystem::path&)> moveToTrash;
    // The permission flags and the device lists (refreshPermissions,
    // refreshMicrophones and refreshCameras). Default: nothing changes.
    std::function<void(RecordingController&)> refreshPermissions;
    std::function<void(RecordingController&)> refreshDevices;
  };

  // `settings` must outlive the controller.
  RecordingController(AppSettings& settings, Services services, QObject* parent = nullptr);
  ~RecordingController() override;

  AppSettings& settings() const { return settings_; }
  const State& state() const { return state_; }
  Date clock() const { return clock_; }
  const std::string& recordingName() const { return recordingName_; }
  bool nameIsCustom() const { return nameIsCustom_; }
  const std::vector<RecentRecording>& recents() const { return recents_; }
  const std::optional<PickedSource>& pickedSource() const { return pickedSource_; }
  const std::optional<std::filesystem::path>& lastBundleFolder() const { return lastBundleFolder_; }
  const std::optional<std::filesystem::path>& lastRecordedFolder() const {
    return lastRecordedFolder_;
  }
  const std::optional<std::string>& errorMessage() const { return errorMessage_; }
  std::int64_t eventCount() const { return eventCount_; }
  bool hasScreenRecording() const { return hasScreenRecording_; }
  bool hasInputMonitoring() const { return hasInputMonitoring_; }
  bool hasMicrophone() const { return hasMicrophone_; }
  bool hasCamera() const { return hasCamera_; }
  const std::vector<Camera>& cameras() const { return cameras_; }
  const std::optional<std::string>& cameraID() const { return cameraID_; }
  const std::vector<Microphone>& microphones() const { return microphones_; }
  const std::optional<std::string>& microphoneID() const { return microphoneID_; }
  bool recordsSystemAudio() const { return recordsSystemAudio_; }
  const std::optional<Date>& pausedAt() const { return pausedAt_; }
  bool isPickerOpen() const { return isPickerOpen_; }
  bool isPaused() const { return pausedAt_.has_value(); }

  SourcePicker& sourcePicker() const { return *sourcePicker_; }
  LivePreview& livePreview() const { return *livePreview_; }
  RecordingExport& recordingExport() { return export_; }
  const std::shared_ptr<PauseClock>& pauseClock() const { return pauseClock_; }

  // Stores; each notifies only on a change (pickedSource on every store).
  void setState(State state);
  void setPickedSource(std::optional<PickedSource> source);
  void setErrorMessage(std::optional<std::string> message);
  void setRecents(std::vector<RecentRecording> recents);
  void setHasScreenRecording(bool value);
  void setHasInputMonitoring(bool value);
  void setHasMicrophone(bool value);
  void setHasCamera(bool value);
  void setCameras(std::vector<Camera> value);
  void setCameraID(std::optional<std::string> value);
  void setMicrophones(std::vector<Microphone> value);
  void setMicrophoneID(std::optional<std::string> value);
  void setRecordsSystemAudio(bool value);

  // Controls.
  Task<void> start();
  Task<void> stop();
  void toggleRecording();
  void pause();
  void resume();
  // Seconds recorded up to `date`; 0 outside recording.
  double elapsed(Date date) const;
  Task<void> chooseSource();
  // Ends whatever runs and returns once the controller is idle, a take
  // finished and saved: a countdown is cancelled, a start runs to its end
  // and its take is then stopped, a stop is waited for. The program's one
  // way to quit while a take may run.
  Task<void> finishWhateverRuns();

  // The source picker's callbacks.
  void sourcePicked(const PickedSource& source);
  void sourcePickerFailed(const std::string& error);
  void sourcePickerClosed();

  // The capture ended by itself while recording, or while the take was
  // starting (the take then ends as soon as its start is through). Main
  // thread.
  void handleUnexpectedStop(const platform::CaptureError& error);

  // Takes a crash left unfinished. At launch, before the first scan of the
  // recent recordings: completes every unfinished take of the library's
  // folders and the opened recordings off the main thread, says in the
  // message which were recovered and which could not be, then scans.
  Task<void> recoverUnfinishedTakes();
  // Completes one folder, when it is an unfinished take that is not being
  // recorded now, off the main thread; returns why it could not be, if so.
  // A recovered take is named in the message and the list is scanned again.
  Task<std::optional<std::string>> recoverTake(std::filesystem::path folder);
  // What the first edit of a recovered take is made from, as the settings
  // and the default look are now.
  FirstEditRecipe firstEditRecipe() const;

  // Recordings and files.
  void refresh();
  void editRecordingName(const std::string& text);
  std::optional<std::filesystem::path> openRecording();
  bool isOpenedRecording(const std::filesystem::path& folder) const;
  // Moves the folder to the Trash; on failure errorMessage says why. True
  // when it was moved, so that the caller can tell its user where they are.
  bool moveToTrash(const std::filesystem::path& folder);
  // Scans the library folders off the main thread into recents; the latest
  // scan wins, whoever asked for it (the library's own rescans come here).
  Task<void> rescanRecents();

 signals:
  void stateChanged();
  // After every store of the state, changed or not: the recording panel
  // follows the controller from here.
  void stateStored();
  void clockChanged();
  void recordingNameChanged();
  void nameIsCustomChanged();
  void recentsChanged();
  void pickedSourceChanged();
  void lastBundleFolderChanged();
  void lastRecordedFolderChanged();
  void errorMessageChanged();
  void eventCountChanged();
  void hasScreenRecordingChanged();
  void hasInputMonitoringChanged();
  void hasMicrophoneChanged();
  void hasCameraChanged();
  void camerasChanged();
  void cameraIDChanged();
  void microphonesChanged();
  void microphoneIDChanged();
  void recordsSystemAudioChanged();
  void pausedAtChanged();
  void isPickerOpenChanged();

 private:
  void updateClockTimer();
  void setClock(Date date);
  void setRecordingName(std::string name);
  void setNameIsCustom(bool value);
  void setLastBundleFolder(std::optional<std::filesystem::path> folder);
  void setLastRecordedFolder(std::optional<std::filesystem::path> folder);
  void setEventCount(std::int64_t count);
  void setPausedAt(std::optional<Date> date);
  void setIsPickerOpen(bool value);
  // Without the devices' checks: whether the screen can be captured, asked
  // on a worker (a round trip to the display server or the portal); its
  // first answer also decides system sound when no choice is stored.
  Task<void> checkScreenCapture(bool decidesSystemAudio);

  // Renews the automatic name while the next take has not started, and
  // waits for the next second.
  void followClockWithName();

  void recordCursorChange(std::int64_t cursorID);
  void recordWindowChange(const Rect& frame);
  // Puts what became known since the last call into the take's journal:
  // the first frame's time, the sound tracks' and the webcam's starts, new
  // cursor pictures.
  void journalProgress();

  // Start: the checks, the folder and the recorders, after the countdown;
  // throws the failing step's error.
  Task<void> startRecorders(platform::ContentFilter filter, RecordingMeta::Source source,
                            std::filesystem::path destination);
  Task<void> cleanUpFailedStart();
  void startStatsTimer();
  void stopStatsTimer();
  Task<void> stopScreenAndFinish(std::exception_ptr captureError);
  Task<void> finishRecording(std::optional<TakeRecorders::ScreenStopped> screen,
                             std::exception_ptr screenError);
  Task<void> resetAfterRecording();

  AppSettings& settings_;
  std::shared_ptr<TakeRecorders> recorders_;
  LookPresetStore* looks_;
  Services services_;

  State state_ = State::idle();
  Date clock_;
  std::string recordingName_;
  bool nameIsCustom_ = false;
  std::vector<RecentRecording> recents_;
  std::optional<PickedSource> pickedSource_;
  std::optional<std::filesystem::path> lastBundleFolder_;
  std::optional<std::filesystem::path> lastRecordedFolder_;
  std::optional<std::string> errorMessage_;
  std::int64_t eventCount_ = 0;
  bool hasScreenRecording_ = false;
  bool hasInputMonitoring_ = false;
  bool hasMicrophone_ = false;
  bool hasCamera_ = false;
  std::vector<Camera> cameras_;
  std::optional<std::string> cameraID_;
  std::vector<Microphone> microphones_;
  std::optional<std::string> microphoneID_;
  bool recordsSystemAudio_ = false;

  std::unique_ptr<SourcePicker> sourcePicker_;
  std::optional<RecordingBundle> bundle_;
  std::optional<RecordingMeta> pendingMeta_;
  // The take's journal and what of the recorders' progress it holds.
  std::shared_ptr<TakeJournal> journal_;
  bool journaledScreen_ = false;
  bool journaledWebcam_ = false;
  std::set<AudioTrack::Kind> journaledAudio_;
  std::size_t journaledCursors_ = 0;
  // How the capture ended while the take was still starting.
  std::exception_ptr endedWhileStarting_;
  // While the launch's recovery runs, scans wait for it.
  bool recoveringAtLaunch_ = false;
  QTimer statsTimer_;
  std::optional<double> stopRequestedAt_;
  QTimer clockTimer_;
  // Ticks just after each whole second.
  QTimer nameTimer_;
  std::shared_ptr<PauseClock> pauseClock_;
  std::unique_ptr<LivePreview> livePreview_;
  std::optional<Date> pausedAt_;
  bool isPickerOpen_ = false;
  RecordingExport export_;
  // Counts the starts, so that a start that waited out its countdown knows
  // whether the countdown it finds is still its own.
  std::uint64_t startGeneration_ = 0;
  std::uint64_t scanGeneration_ = 0;
};

}  // namespace brimlet
