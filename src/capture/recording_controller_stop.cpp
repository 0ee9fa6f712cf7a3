// The end of a take: the stop request, the stop the capture forces, and the
// finishing that writes the recording folder.

#include <cerrno>
#include <chrono>
#include <map>
#include <system_error>
#include <utility>

#include "capture/pause_clock.h"
#include "capture/recording_controller.h"
#include "capture/recording_finishing.h"
#include "model/app_settings.h"
#include "model/journal_event_log.h"
#include "model/look_preset_store.h"
#include "model/take_journal.h"
#include "platform/atomic_file.h"
#include "platform/host_clock.h"

namespace brimlet {

namespace {

// The disk (or the user's share of it) is full: a write may work later.
bool isNoRoom(const std::error_code& code) {
  return code == std::errc::no_space_on_device || code.value() == EDQUOT;
}

}  // namespace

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

void RecordingController::handleUnexpectedStop(const platform::CaptureError& error) {
  if (state_.is(State::Case::starting)) {
    // The start ends the take once its sequence is through.
    if (!endedWhileStarting_) endedWhileStarting_ = std::make_exception_ptr(error);
    return;
  }
  if (!state_.is(State::Case::recording)) return;
  setState(State::stopping());
  stopStatsTimer();
  stopScreenAndFinish(std::make_exception_ptr(error));
}

void RecordingController::startStatsTimer() {
  setEventCount(static_cast<std::int64_t>(recorders_->eventCount()));
  journalProgress();
  statsTimer_.start();
}

void RecordingController::journalProgress() {
  if (!journal_) return;
  if (!journaledScreen_) {
    if (const std::optional<double> first = recorders_->screenFirstFrameTime()) {
      journal_->recordScreenStart(*first);
      journaledScreen_ = true;
    }
  }
  for (const TakeRecorders::RecordedAudio& track : recorders_->audioStartsSoFar()) {
    if (journaledAudio_.insert(track.kind).second) {
      journal_->recordAudioStart(track.kind, track.startHostTime);
    }
  }
  if (!journaledWebcam_) {
    if (const std::optional<double> start = recorders_->webcamStartSoFar()) {
      journal_->recordWebcamStart(*start);
      journaledWebcam_ = true;
    }
  }
  const std::vector<CursorImageInfo> cursors = recorders_->cursors();
  if (cursors.size() > journaledCursors_) {
    const std::map<std::int64_t, std::string> images = recorders_->cursorImages();
    for (std::size_t i = journaledCursors_; i < cursors.size(); ++i) {
      const auto png = images.find(cursors[i].id);
      journal_->recordCursor(cursors[i], png != images.end() ? png->second : std::string());
    }
    journaledCursors_ = cursors.size();
  }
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
  journalProgress();
  recorders->stopCursorTracker();
  recorders->stopWindowTracker();
  recorders->stopInput();
  const std::optional<double> stopRequestedAt = std::exchange(stopRequestedAt_, std::nullopt);
  auto audioStop = inBackground(this, [recorders] { return recorders->stopAudio(); });
  const TakeRecorders::AudioStopped audio = co_await audioStop;
  auto webcamStop = inBackground(this, [recorders] { return recorders->stopWebcam(); });
  const TakeRecorders::WebcamStopped webcam = co_await webcamStop;
  const std::shared_ptr<TakeJournal> journal = std::move(journal_);

  if (!bundle_ || !pendingMeta_ || !journal) {
    Task<void> reset = resetAfterRecording();
    co_await reset;
    co_return;
  }
  const RecordingBundle bundle = *bundle_;
  RecordingMeta meta = *pendingMeta_;
  auto load = inBackground(this, [recorders, movie = bundle.screenVideoFile()] {
    return recorders->movieDuration(movie);
  });
  const std::optional<double> loaded = co_await load;
  meta.duration = loaded ? *loaded : (screen ? screen->duration : 0.0);

  // events.json straight from the journal: the take's events are never all
  // in memory at once, however long it ran.
  struct Events {
    TakeTiming timing;
    bool typing = false;
    std::error_code journalFailure;
    std::optional<std::string> failure;
    bool noRoom = false;
  };
  auto writingEvents = inBackground(this, [journal, bundle, screen, stopRequestedAt,
                                           firstFrame = recorders->screenFirstFrameTime()] {
    Events out;
    out.journalFailure = journal->finish();
    out.timing = takeTiming(screen, firstFrame, std::nullopt);
    try {
      JournalEventLog log(journal->file(), [stopRequestedAt](const InputEvent& event) {
        return !isStopShortcutKey(event, stopRequestedAt, 0.3);
      });
      out.timing = takeTiming(screen, firstFrame, log.firstTime());
      out.typing = log.write(bundle, out.timing.origin);
    } catch (const std::system_error& error) {
      out.failure = error.code().message();
      out.noRoom = isNoRoom(error.code());
    } catch (...) {
      out.failure = describe(std::current_exception());
    }
    return out;
  });
  const Events events = co_await writingEvents;
  alignTracks(meta, events.timing, audio.recorded, webcam.startHostTime);

  // The look is put on in the background with the other files: its picture
  // may be a large file to copy.
  const LookPresetStore& looks = looks_ ? *looks_ : LookPresetStore::shared();

  struct Written {
    bool meta = false;
    // meta.json waits for room on the disk.
    bool heldBack = false;
    std::vector<std::pair<std::string, std::string>> unwritten;
    std::string lookProblem;
  };
  auto writing = inBackground(this, [bundle, meta, journal, events, cursors = recorders->cursors(),
                                     images = recorders->cursorImages(),
                                     format = settings_.defaultFormat(),
                                     look = looks.defaultPreset(), presets = looks.folder()] {
    Written result;
    bool noRoom = events.noRoom;
    if (events.failure) {
      result.unwritten.emplace_back("the clicks and keys (events.json)", *events.failure);
    }
    auto attempt = [&](const char* what, auto&& write) {
      try {
        write();
      } catch (const std::system_error& error) {
        // The file is named already; its path would only hide the reason.
        result.unwritten.emplace_back(what, error.code().message());
        noRoom = noRoom || isNoRoom(error.code());
      } catch (...) {
        result.unwritten.emplace_back(what, describe(std::current_exception()));
      }
    };
    attempt("the cursor pictures (cursors)", [&] { bundle.writeCursors(cursors, images); });
    const RecordingEdit edit = makeFirstEdit(
        format, look,
        [&presets, &bundle](const LookPreset& wanted, const RecordingEdit& base) {
          return LookPresetStore::applyPreset(wanted, base, presets, bundle.folder);
        },
        events.typing, &result.lookProblem);
    if (!isEmptyEdit(edit)) {
      attempt("the first edit (edit.json)", [&] {
        platform::writeFileAtomically(bundle.editFile(), RecordingEdit::encodeJSON(edit));
      });
    }
    // meta.json last. Over a folder that a full disk left incomplete it
    // waits: the take keeps its journal and is completed once there is
    // room, as one that a crash left.
    if (noRoom) {
      result.heldBack = true;
      result.unwritten.emplace_back("the take's description (meta.json)",
                                    std::make_error_code(std::errc::no_space_on_device).message());
      return result;
    }
    attempt("the take's description (meta.json)", [&] {
      platform::writeFileAtomically(bundle.metaFile(), encodeRecordingJson(meta));
      result.meta = true;
    });
    if (result.meta) journal->remove();
    return result;
  });
  const Written written = co_await writing;

  if (written.meta) {
    setLastBundleFolder(bundle.folder);
    setLastRecordedFolder(bundle.folder);
  }
  if (isSourceGone(screenError)) setPickedSource(std::nullopt);
  TakeSaving saving;
  saving.video = (screen && screen->firstFrameTime) || (loaded && *loaded > 0);
  for (const TakeRecorders::RecordedAudio& track : audio.recorded)
    saving.sound.push_back(track.kind);
  saving.webcam = webcam.startHostTime.has_value();
  saving.unwritten = written.unwritten;
  saving.waitsForRoom = written.heldBack;
  if (!written.lookProblem.empty()) saving.lookProblem = written.lookProblem;
  if (events.journalFailure) saving.journalFailure = events.journalFailure.message();
  if (const std::optional<double> lost = recorders->inputLostAt()) {
    saving.inputLostAt = *lost - events.timing.origin;
  }
  const std::optional<std::string> message =
      takeOutcomeMessage(screenError, meta.source.kind, audio.error, webcam.problem, saving);
  if (message) setErrorMessage(message);
  Task<void> reset = resetAfterRecording();
  co_await reset;
}

}  // namespace brimlet
