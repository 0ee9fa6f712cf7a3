#include "capture/recording_controller.h"
#include "base/main_thread.h"

#include <QPointer>
#include <chrono>
#include <stdexcept>

#include "capture/live_preview.h"
#include "capture/pause_clock.h"
#include "capture/source_picker.h"
#include "model/app_settings.h"
#include "model/look_preset_store.h"
#include "model/take_journal.h"
#include "platform/defaults.h"
#include "platform/host_clock.h"
#include "platform/trash.h"

namespace brimlet {

namespace {

Date now() { return std::chrono::system_clock::now(); }

// Without a picker window, choosing a source tells why.
class MissingPresenter final : public SourcePickerPresenter {
 public:
  void present(const std::vector<std::uint32_t>&,
               std::function<void(SourcePickerOutcome)> done) override {
    SourcePickerOutcome outcome;
    outcome.kind = SourcePickerOutcome::Kind::failed;
    outcome.error = "No picker is available in this session.";
    done(std::move(outcome));
  }
  void raise() override {}
};

}  // namespace

RecordingController::RecordingController(AppSettings& settings, Services services, QObject* parent)
    : QObject(parent),
      settings_(settings),
      recorders_(std::move(services.recorders)),
      looks_(services.looks),
      services_(std::move(services)),
      clock_(now()),
      pauseClock_(std::make_shared<PauseClock>()),
      export_(services_.exportServices) {
  if (!recorders_) throw std::invalid_argument("RecordingController needs its recorders");
  if (!services_.moveToTrash) services_.moveToTrash = platform::moveToTrash;
  // Where the devices tell the permissions (the program), they ask in the
  // background: on Wayland the answer is a round trip to the portal, which
  // the window must not wait for at start-up.
  const auto stored = settings_.defaults().typedObject<bool>("recordsSystemAudio");
  if (stored) recordsSystemAudio_ = *stored;
  if (services_.refreshPermissions) {
    services_.refreshPermissions(*this);
  } else {
    checkScreenCapture(!stored);
  }

  if (!services_.pickerPresenter) services_.pickerPresenter = std::make_unique<MissingPresenter>();
  sourcePicker_ = std::make_unique<SourcePicker>(std::move(services_.pickerPresenter));
  recorders_->setPauseClock(pauseClock_);
  livePreview_ =
      services_.livePreview ? std::move(services_.livePreview) : std::make_unique<LivePreview>();
  recordingName_ = settings_.makeRecordingName(now());

  QPointer<RecordingController> weak(this);
  sourcePicker_->onPick = [weak](const PickedSource& source) {
    if (weak) weak->sourcePicked(source);
  };
  sourcePicker_->onError = [weak](const std::string& error) {
    if (weak) weak->sourcePickerFailed(error);
  };
  sourcePicker_->onClose = [weak] {
    if (weak) weak->sourcePickerClosed();
  };

  clockTimer_.setInterval(1000);
  connect(&clockTimer_, &QTimer::timeout, this, [this] { setClock(now()); });
  nameTimer_.setSingleShot(true);
  nameTimer_.setTimerType(Qt::PreciseTimer);
  connect(&nameTimer_, &QTimer::timeout, this, &RecordingController::followClockWithName);
  followClockWithName();
  statsTimer_.setInterval(500);
  connect(&statsTimer_, &QTimer::timeout, this, [this] {
    setEventCount(static_cast<std::int64_t>(recorders_->eventCount()));
    journalProgress();
  });
}

RecordingController::~RecordingController() = default;

// Stores ------------------------------------------------------------------

#define BRIMLET_STORE(field, value, signal) \
  do {                                      \
    if (field == value) return;             \
    field = std::move(value);               \
    emit signal();                          \
  } while (false)

void RecordingController::setState(State state) {
  BRIMLET_ASSERT_MAIN_THREAD();
  const bool changed = !(state == state_);
  state_ = state;
  if (changed) emit stateChanged();
  updateClockTimer();
  emit stateStored();
}

void RecordingController::setPickedSource(std::optional<PickedSource> source) {
  pickedSource_ = std::move(source);
  emit pickedSourceChanged();
}

void RecordingController::setErrorMessage(std::optional<std::string> message) {
  BRIMLET_STORE(errorMessage_, message, errorMessageChanged);
}
void RecordingController::setRecents(std::vector<RecentRecording> recents) {
  BRIMLET_STORE(recents_, recents, recentsChanged);
}
void RecordingController::setHasScreenRecording(bool value) {
  BRIMLET_STORE(hasScreenRecording_, value, hasScreenRecordingChanged);
}
void RecordingController::setHasInputMonitoring(bool value) {
  BRIMLET_STORE(hasInputMonitoring_, value, hasInputMonitoringChanged);
}
void RecordingController::setHasMicrophone(bool value) {
  BRIMLET_STORE(hasMicrophone_, value, hasMicrophoneChanged);
}
void RecordingController::setHasCamera(bool value) {
  BRIMLET_STORE(hasCamera_, value, hasCameraChanged);
}
void RecordingController::setCameras(std::vector<Camera> value) {
  BRIMLET_STORE(cameras_, value, camerasChanged);
}
void RecordingController::setCameraID(std::optional<std::string> value) {
  BRIMLET_STORE(cameraID_, value, cameraIDChanged);
}
void RecordingController::setMicrophones(std::vector<Microphone> value) {
  BRIMLET_STORE(microphones_, value, microphonesChanged);
}
void RecordingController::setMicrophoneID(std::optional<std::string> value) {
  BRIMLET_STORE(microphoneID_, value, microphoneIDChanged);
}
void RecordingController::setRecordsSystemAudio(bool value) {
  BRIMLET_STORE(recordsSystemAudio_, value, recordsSystemAudioChanged);
}
void RecordingController::setClock(Date date) { BRIMLET_STORE(clock_, date, clockChanged); }
void RecordingController::setRecordingName(std::string name) {
  BRIMLET_STORE(recordingName_, name, recordingNameChanged);
}
void RecordingController::setNameIsCustom(bool value) {
  BRIMLET_STORE(nameIsCustom_, value, nameIsCustomChanged);
}
void RecordingController::setLastBundleFolder(std::optional<std::filesystem::path> folder) {
  BRIMLET_STORE(lastBundleFolder_, folder, lastBundleFolderChanged);
}
void RecordingController::setLastRecordedFolder(std::optional<std::filesystem::path> folder) {
  BRIMLET_STORE(lastRecordedFolder_, folder, lastRecordedFolderChanged);
}
void RecordingController::setEventCount(std::int64_t count) {
  BRIMLET_STORE(eventCount_, count, eventCountChanged);
}
void RecordingController::setPausedAt(std::optional<Date> date) {
  BRIMLET_STORE(pausedAt_, date, pausedAtChanged);
}
void RecordingController::setIsPickerOpen(bool value) {
  BRIMLET_STORE(isPickerOpen_, value, isPickerOpenChanged);
}

#undef BRIMLET_STORE

void RecordingController::updateClockTimer() {
  setClock(now());
  if (state_.is(State::Case::countingDown) || state_.is(State::Case::recording)) {
    if (!clockTimer_.isActive()) clockTimer_.start();
  } else {
    clockTimer_.stop();
  }
}

// Controls ----------------------------------------------------------------

void RecordingController::toggleRecording() {
  switch (state_.which) {
    case State::Case::countingDown:
    case State::Case::recording:
      stop();
      break;
    case State::Case::starting:
    case State::Case::stopping:
      break;
    case State::Case::idle:
      if (pickedSource_) {
        start();
      } else {
        chooseSource();
      }
      break;
  }
}

void RecordingController::pause() {
  if (!state_.is(State::Case::recording) || pausedAt_) return;
  pauseClock_->pause(platform::hostTimeSeconds());
  setPausedAt(now());
}

void RecordingController::resume() {
  if (!state_.is(State::Case::recording) || !pausedAt_) return;
  pauseClock_->resume(platform::hostTimeSeconds());
  const Date resumedAt = now();
  setState(State::recording(state_.date + (resumedAt - *pausedAt_)));
  setPausedAt(std::nullopt);
  InputEvent move;
  move.t = platform::hostTimeSeconds();
  move.kind = InputEvent::Kind::move;
  const Point at = recorders_->mouseLocation();
  move.x = at.x;
  move.y = at.y;
  recorders_->appendEvent(std::move(move));
  recorders_->forgetTrackedState();
}

double RecordingController::elapsed(Date date) const {
  if (!state_.is(State::Case::recording)) return 0;
  const Date end = pausedAt_ ? *pausedAt_ : date;
  const double seconds = std::chrono::duration<double>(end - state_.date).count();
  return seconds < 0 ? 0 : seconds;
}

Task<void> RecordingController::chooseSource() {
  setIsPickerOpen(true);
  Task<void> previewStopped = livePreview_->stopAndWait();
  co_await previewStopped;
  sourcePicker_->present();
}

Task<void> RecordingController::finishWhateverRuns() {
  for (;;) {
    switch (state_.which) {
      case State::Case::idle:
        co_return;
      case State::Case::countingDown:
      case State::Case::recording: {
        Task<void> stopped = stop();
        co_await stopped;
        break;
      }
      case State::Case::starting:
      case State::Case::stopping: {
        auto moved = untilSignal(this, &RecordingController::stateChanged);
        co_await moved;
        break;
      }
    }
  }
}

void RecordingController::sourcePicked(const PickedSource& source) {
  if (!state_.is(State::Case::idle)) return;
  setPickedSource(source);
  setErrorMessage(std::nullopt);
}

void RecordingController::sourcePickerFailed(const std::string& error) {
  setErrorMessage("The source picker could not open: " + error);
}

void RecordingController::sourcePickerClosed() { setIsPickerOpen(false); }

void RecordingController::recordCursorChange(std::int64_t cursorID) {
  InputEvent event;
  event.t = platform::hostTimeSeconds();
  event.kind = InputEvent::Kind::cursor;
  const Point at = recorders_->mouseLocation();
  event.x = at.x;
  event.y = at.y;
  event.cursorID = cursorID;
  recorders_->appendEvent(std::move(event));
  // A new picture reaches the journal with the event that first shows it.
  if (journal_ && cursorID >= static_cast<std::int64_t>(journaledCursors_)) journalProgress();
}

void RecordingController::recordWindowChange(const Rect& frame) {
  InputEvent event;
  event.t = platform::hostTimeSeconds();
  event.kind = InputEvent::Kind::window;
  event.x = frame.x;
  event.y = frame.y;
  event.width = frame.width;
  event.height = frame.height;
  recorders_->appendEvent(std::move(event));
}

Task<void> RecordingController::checkScreenCapture(bool decidesSystemAudio) {
  auto checking =
      inBackground(this, [recorders = recorders_] { return recorders->screenCaptureAllowed(); });
  const bool allowed = co_await checking;
  setHasScreenRecording(allowed);
  if (decidesSystemAudio) setRecordsSystemAudio(allowed);
}

}  // namespace brimlet
