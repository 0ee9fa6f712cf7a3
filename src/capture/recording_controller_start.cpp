// The start of a take: countdown, checks, the recording folder, and the
// recorders in their fixed order.

#include <QPointer>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "capture/live_preview.h"
#include "capture/pause_clock.h"
#include "capture/recording_controller.h"
#include "capture/recording_error.h"
#include "capture/recording_finishing.h"
#include "model/app_settings.h"
#include "model/take_journal.h"

namespace brimlet {

namespace fs = std::filesystem;

namespace {

Date now() { return std::chrono::system_clock::now(); }

// Pixels of `points` at `scale`, halves away from zero, made even.
int evenPixels(double points, double scale) {
  const long pixels = std::lround(points * scale);
  return static_cast<int>(pixels & ~1L);
}

// The folder step's failure as a person reads it: where, why, and what to do.
std::string folderFailure(const fs::path& destination, const std::error_code& code) {
  std::string text = "The recording folder could not be created in " + destination.string() + ": " +
                     code.message() + ". ";
  if (code == std::errc::no_space_on_device)
    text += "Free some space on the disk, or choose ";
  else
    text += "Choose ";
  return text + "another folder for recordings in Settings.";
}

}  // namespace

Task<void> RecordingController::start() {
  if (!state_.is(State::Case::idle) || !pickedSource_) co_return;
  setErrorMessage(std::nullopt);
  std::optional<fs::path> destination = settings_.destinationFolder();
  if (!destination) {
    destination = settings_.chooseSessionFolder();
    if (!destination) co_return;
  }

  const std::uint64_t generation = ++startGeneration_;
  const int countdown = settings_.countdown();
  if (countdown > 0) {
    setState(State::countingDown(now() + std::chrono::seconds(countdown)));
    auto countedDown = sleepFor(this, std::chrono::seconds(countdown));
    co_await countedDown;
    // A stop cancelled this countdown, perhaps followed by a new start
    // whose countdown runs now: either way this start ends here.
    if (!state_.is(State::Case::countingDown) || startGeneration_ != generation) co_return;
  }

  if (!pickedSource_) {
    setState(State::idle());
    co_return;
  }
  if (!nameIsCustom_) setRecordingName(settings_.makeRecordingName(now()));
  pauseClock_->reset();
  setPausedAt(std::nullopt);
  setState(State::starting());
  Task<void> previewStopped = livePreview_->stopAndWait();
  co_await previewStopped;

  std::exception_ptr failure;
  endedWhileStarting_ = nullptr;
  try {
    Task<void> started = startRecorders(pickedSource_->filter, pickedSource_->source, *destination);
    co_await started;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    Task<void> cleanedUp = cleanUpFailedStart();
    co_await cleanedUp;
    setErrorMessage(describe(failure));
    setState(State::idle());
    co_return;
  }
  if (std::exception_ptr ended = std::exchange(endedWhileStarting_, nullptr)) {
    // The capture ended before the take was under way: it ends as one that
    // ends after its start, with what it has.
    setState(State::stopping());
    Task<void> finished = stopScreenAndFinish(ended);
    co_await finished;
    co_return;
  }
  setState(State::recording(now()));
  startStatsTimer();
}

Task<void> RecordingController::startRecorders(platform::ContentFilter filter,
                                               RecordingMeta::Source source, fs::path destination) {
  const std::shared_ptr<TakeRecorders> recorders = recorders_;
  const bool systemAudio = recordsSystemAudio_;
  QPointer<RecordingController> weak(this);
  recorders->setOnUnexpectedStop([weak](const platform::CaptureError& error) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [weak, error] {
          if (weak) weak->handleUnexpectedStop(error);
        },
        Qt::QueuedConnection);
  });

  struct Checked {
    bool allowed = true;
    std::optional<Rect> rect;
  };
  auto check = inBackground(this, [recorders, systemAudio, source] {
    Checked result;
    result.allowed = !systemAudio || recorders->screenCaptureAllowed();
    if (!result.allowed) return result;
    if (source.windowID) {
      result.rect = recorders->windowBounds(*source.windowID);
    } else if (source.displayID) {
      result.rect = recorders->displayBounds(*source.displayID);
    }
    return result;
  });
  const Checked checked = co_await check;
  if (!checked.allowed) throw RecordingError(RecordingError::Case::noSystemAudio);
  if (!checked.rect) {
    setPickedSource(std::nullopt);
    throw RecordingError(RecordingError::Case::sourceGone);
  }
  const double scale = filter.pointPixelScale;
  const int width = evenPixels(checked.rect->width, scale);
  const int height = evenPixels(checked.rect->height, scale);

  const std::string name = recordingName_;
  auto create = inBackground(this, [destination, name] {
    RecordingBundle made;
    try {
      fs::create_directories(destination);
      made = RecordingBundle::create(destination, name);
    } catch (const fs::filesystem_error& error) {
      throw std::runtime_error(folderFailure(destination, error.code()));
    }
    try {
      // Before any recorder writes into the folder: a folder with a video
      // and no journal is never one of ours being recorded.
      return std::pair{made, std::shared_ptr<TakeJournal>(TakeJournal::create(made.folder))};
    } catch (const std::system_error& error) {
      std::error_code ignored;
      fs::remove_all(made.folder, ignored);
      throw std::runtime_error(folderFailure(destination, error.code()));
    }
  });
  const auto [bundle, journal] = co_await create;
  settings_.rememberUsedFolder(destination);
  bundle_ = bundle;
  journal_ = journal;
  journaledScreen_ = false;
  journaledWebcam_ = false;
  journaledAudio_.clear();
  journaledCursors_ = 0;
  RecordingMeta meta;
  meta.version = 1;
  meta.createdAt = now();
  meta.source = source;
  meta.captureRect = *checked.rect;
  meta.pointPixelScale = scale;
  meta.videoWidth = width;
  meta.videoHeight = height;
  meta.frameRate = 60;
  pendingMeta_ = meta;
  journal->recordTake(meta);

  const std::optional<std::string> camera = cameraID_;
  auto webcam = inBackground(this, [recorders, camera, output = bundle.webcamVideoFile()] {
    recorders->startWebcam(camera, output);
  });
  co_await webcam;
  if (endedWhileStarting_) co_return;

  recorders->startInput([journal](const InputEvent& event) { journal->recordEvent(event); });
  recorders->startCursorTracker(
      [weak](std::int64_t id) {
        if (weak) weak->recordCursorChange(id);
      },
      1.0 / 30);
  if (source.windowID) {
    recorders->startWindowTracker(
        *source.windowID,
        [weak](const Rect& frame) {
          if (weak) weak->recordWindowChange(frame);
        },
        1.0 / 60);
  }
  const std::optional<std::string> microphone = microphoneID_;
  auto audio = inBackground(this, [recorders, filter, systemAudio, microphone, bundle] {
    recorders->startAudio(filter, systemAudio, microphone, bundle);
  });
  co_await audio;
  if (endedWhileStarting_) co_return;
  auto screen =
      inBackground(this, [recorders, filter, width, height, output = bundle.screenVideoFile()] {
        recorders->startScreen(filter, output, width, height, 60);
      });
  co_await screen;
}

Task<void> RecordingController::cleanUpFailedStart() {
  const std::shared_ptr<TakeRecorders> recorders = recorders_;
  recorders->stopInput();
  recorders->stopCursorTracker();
  recorders->stopWindowTracker();
  auto audio = inBackground(this, [recorders] { recorders->stopAudio(); });
  co_await audio;
  auto webcam = inBackground(this, [recorders] { recorders->stopWebcam(); });
  co_await webcam;
  // Its last writes go before the folder does.
  journal_.reset();
  if (bundle_) {
    auto removal = inBackground(this, [folder = bundle_->folder] {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    });
    co_await removal;
  }
  bundle_.reset();
  pendingMeta_.reset();
}

}  // namespace brimlet
