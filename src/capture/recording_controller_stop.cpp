// The end of a take: the stop request, the stop the capture forces, and the
// finishing that writes the recording folder.

#include <chrono>

#include "capture/pause_clock.h"
#include "capture/recording_controller.h"
#include "capture/recording_finishing.h"
#include "model/app_settings.h"
#include "model/look_preset_store.h"
#include "platform/atomic_file.h"
#include "platform/host_clock.h"

namespace brimlet {

Task<void> RecordingController::stop() {
  if (state_.is(State::Case::countingDown)) {
    setState(State::idle());
    co_return;
  }
  if (!state_.is(State::Case::recording)) co_return;
  const double host = platform::hostTimeSeconds();
  stopRequestedAt_ = host - pauseClock_->pausedDuration(host);
  setState(State::stopping());
  stopStatsTimer();
  Task<void> finished = stopScreenAndFinish(nullptr);
  co_await finished;
}

void RecordingController::handleUnexpectedStop(const platform::ScreenCaptureError& error) {
  if (!state_.is(State::Case::recording)) return;
  setState(State::stopping());
  stopStatsTimer();
  stopScreenAndFinish(std::make_exception_ptr(error));
}

void RecordingController::startStatsTimer() {
  setEventCount(static_cast<std::int64_t>(recorders_->eventCount()));
  statsTimer_.start();
}

void RecordingController::stopStatsTimer() { statsTimer_.stop(); }

Task<void> RecordingController::stopScreenAndFinish(std::exception_ptr captureError) {
  const std::shared_ptr<TakeRecorders> recorders = recorders_;
  std::optional<TakeRecorders::ScreenStopped> screen;
  std::exception_ptr screenError = captureError;
  auto stopping = inBackground(this, [recorders] { return recorders->stopScreen(); });
  try {
    screen = co_await stopping;
  } catch (...) {
    // A capture that ended by itself reports its own error, not the stop's.
    if (!screenError) screenError = std::current_exception();
  }
  Task<void> finished = finishRecording(std::move(screen), screenError);
  co_await finished;
}

Task<void> RecordingController::finishRecording(std::optional<TakeRecorders::ScreenStopped> screen,
                                                std::exception_ptr screenError) {
  const std::shared_ptr<TakeRecorders> recorders = recorders_;
  recorders->stopCursorTracker();
  recorders->stopWindowTracker();
  std::vector<InputEvent> events =
      removeStopShortcutKeys(recorders->stopInput(), stopRequestedAt_, 0.3);
  stopRequestedAt_.reset();
  auto audioStop = inBackground(this, [recorders] { return recorders->stopAudio(); });
  const TakeRecorders::AudioStopped audio = co_await audioStop;
  auto webcamStop = inBackground(this, [recorders] { return recorders->stopWebcam(); });
  const TakeRecorders::WebcamStopped webcam = co_await webcamStop;

  if (!bundle_ || !pendingMeta_) {
    Task<void> reset = resetAfterRecording();
    co_await reset;
    co_return;
  }
  const RecordingBundle bundle = *bundle_;
  RecordingMeta meta = *pendingMeta_;
  const TakeTiming timing = takeTiming(screen, recorders->screenFirstFrameTime(), events);
  alignTracks(meta, timing, audio.recorded, webcam.startHostTime);
  auto load = inBackground(this, [recorders, movie = bundle.screenVideoFile()] {
    return recorders->movieDuration(movie);
  });
  const std::optional<double> loaded = co_await load;
  meta.duration = loaded ? *loaded : (screen ? screen->duration : 0.0);
  shiftEvents(events, timing.origin);

  // The look is put on in the background with the other files: its picture
  // may be a large file to copy.
  const LookPresetStore& looks = looks_ ? *looks_ : LookPresetStore::shared();
  const bool typing = hasTyping(events);

  struct Written {
    bool meta = false;
    std::vector<std::string> failures;
  };
  auto writing =
      inBackground(this, [bundle, meta, events = std::move(events), cursors = recorders->cursors(),
                          images = recorders->cursorImages(), format = settings_.defaultFormat(),
                          look = looks.defaultPreset(), presets = looks.folder(), typing] {
        // meta.json first: with it the library and agents see the take even
        // when a later file cannot be written. Every write is tried.
        Written result;
        auto attempt = [&result](auto&& write) {
          try {
            write();
            return true;
          } catch (...) {
            result.failures.push_back(describe(std::current_exception()));
            return false;
          }
        };
        result.meta = attempt(
            [&] { platform::writeFileAtomically(bundle.metaFile(), encodeRecordingJson(meta)); });
        attempt([&] { bundle.writeEvents(EventLog{1, events}); });
        attempt([&] { bundle.writeCursors(cursors, images); });
        std::string lookProblem;
        const RecordingEdit edit = makeFirstEdit(
            format, look,
            [&presets, &bundle](const LookPreset& wanted, const RecordingEdit& base) {
              return LookPresetStore::applyPreset(wanted, base, presets, bundle.folder);
            },
            typing, &lookProblem);
        if (!lookProblem.empty()) result.failures.push_back(lookProblem);
        if (!isEmptyEdit(edit)) {
          attempt([&] {
            platform::writeFileAtomically(bundle.editFile(), RecordingEdit::encodeJSON(edit));
          });
        }
        return result;
      });
  const Written written = co_await writing;

  if (written.meta) {
    setLastBundleFolder(bundle.folder);
    setLastRecordedFolder(bundle.folder);
  }
  if (isSourceGone(screenError)) setPickedSource(std::nullopt);
  const std::optional<std::string> message = takeOutcomeMessage(
      screenError, meta.source.kind, audio.error, webcam.problem, written.failures);
  if (message) setErrorMessage(message);
  Task<void> reset = resetAfterRecording();
  co_await reset;
}

}  // namespace brimlet
