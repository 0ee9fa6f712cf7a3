#include "editor/preview_model.h"
#include "base/main_thread.h"

#include <QCoreApplication>
#include <QUndoStack>
#include <algorithm>
#include <exception>

#include "editor/edit_file.h"
#include "model/look_preset_store.h"
#include "platform/defaults.h"
#include "render/keystroke_timeline.h"

namespace brimlet {

namespace {

constexpr char kLoopsKey[] = "editorLoops";
// The player clock reports 30 times a second.
constexpr media::MediaTime kClockInterval{1, 30};
constexpr media::MediaTime kZeroTolerance{0, playerTimescale};
// togglePlay restarts from the trim start when the playhead is this near the trim end.
constexpr double kEndMargin = 0.05;

}  // namespace

const QUuid& PreviewModel::defaultSpanID() {
  static const QUuid id("00000000-0000-0000-0000-000000000001");
  return id;
}

PreviewModel::PreviewModel(std::filesystem::path bundleFolder, PreviewModelServices services,
                           QObject* parent)
    : QObject(parent), bundle_{std::move(bundleFolder)}, services_(std::move(services)) {
  if (services_.defaults == nullptr) services_.defaults = &platform::standardUserDefaults();
  isLooping_ = services_.defaults->boolean(kLoopsKey);
}

PreviewModel::~PreviewModel() {
  // The player goes first, while everything its observers could reach is still whole.
  if (timeObserver_ && player_) player_->removeTimeObserver(*timeObserver_);
  if (endObserver_) endObserver_->item->removeEndObserver(endObserver_->id);
  player_.reset();
}

void PreviewModel::setLooping(bool on) {
  const bool changed = isLooping_ != on;
  isLooping_ = on;
  services_.defaults->set(kLoopsKey, on);
  if (changed) emit isLoopingChanged();
}

Task<void> PreviewModel::load() {
  BRIMLET_ASSERT_MAIN_THREAD();
  stop();
  const std::uint64_t generation = ++loadGeneration_;
  loading_ = true;
  auto reading = inBackground(this, [bundle = bundle_] { return readEditFile(bundle); });
  const EditFileRead file = co_await reading;
  // Stopped or loaded again meanwhile.
  if (generation != loadGeneration_) co_return;
  if (file.error) {
    // Something is there that cannot be read: showing the empty edit would let the next
    // commit replace it.
    loading_ = false;
    setErrorMessage(file.error);
    emit loadFinished();
    co_return;
  }
  knownEditData_ = file.bytes;
  RecordingEdit edit;
  if (file.bytes) {
    try {
      edit = RecordingEdit::decodeJSON(*file.bytes);
    } catch (const RecordingEditError& error) {
      loading_ = false;
      setErrorMessage(std::string(error.what()));
      setEditReadOnly(error.kind() == RecordingEditError::Case::newerVersion);
      emit loadFinished();
      co_return;
    }
  }
  setEditReadOnly(false);

  buildPreview(edit, [generation, edit](PreviewModel& model, std::optional<PreviewBuild> build,
                                        const std::string& failure) {
    model.finishLoad(generation, std::move(build), failure, edit);
  });
}

Task<void> PreviewModel::buildPreview(RecordingEdit edit, BuildDone done) {
  std::shared_ptr<PreviewFactory> factory = services_.factory;
  using Outcome = std::pair<std::optional<PreviewBuild>, std::string>;
  auto building = inBackground(this, WorkPoolName::preview, [factory, bundle = bundle_, edit] {
    Outcome outcome;
    try {
      outcome.first = factory->makePreviewItem(bundle, edit);
    } catch (const std::exception& error) {
      outcome.second = error.what();
    }
    return outcome;
  });
  Outcome built = co_await building;
  done(*this, std::move(built.first), built.second);
}

void PreviewModel::finishLoad(std::uint64_t generation, std::optional<PreviewBuild> build,
                              const std::string& failure, const RecordingEdit& edit) {
  if (generation != loadGeneration_) return;
  loading_ = false;
  if (!build) {
    setErrorMessage(failure);
    emit loadFinished();
    return;
  }
  // A load tried again after a failure ends the failure's message.
  setErrorMessage(std::nullopt);
  const std::shared_ptr<const RenderPlan> plan = build->box->plan();
  box_ = build->box;
  mixer_ = build->mixer;

  std::vector<AudioTrack::Kind> kinds;
  for (const AudioTrack::Kind kind : {AudioTrack::Kind::system, AudioTrack::Kind::microphone}) {
    if (mixer_ && mixer_->trackIDs.contains(kind)) kinds.push_back(kind);
  }
  if (kinds != audioKinds_) {
    audioKinds_ = std::move(kinds);
    emit audioKindsChanged();
  }
  if (hasWebcam_ != plan->meta().webcam.has_value()) {
    hasWebcam_ = plan->meta().webcam.has_value();
    emit hasWebcamChanged();
  }
  if (hasKeys_ != plan->hasKeyPresses()) {
    hasKeys_ = plan->hasKeyPresses();
    emit hasKeysChanged();
  }
  std::vector<double> keyTimes = KeystrokeTimeline(plan->timeline()->events, 1, 0).stepTimes();
  if (keyTimes != keyPressTimes_) {
    keyPressTimes_ = std::move(keyTimes);
    emit keyPressTimesChanged();
  }
  automaticZooms_ = *plan->automaticSegments();
  if (duration_ != plan->meta().duration) {
    duration_ = plan->meta().duration;
    emit durationChanged();
  }
  if (sourceSize_ != plan->timeline()->sourceSize) {
    sourceSize_ = plan->timeline()->sourceSize;
    emit sourceSizeChanged();
  }
  // Shown tidy; the file keeps what it said until the next commit.
  const RecordingEdit tidy = normalizedEditFromDisk(edit, duration_);
  setEdit(tidy);
  if (!(tidy == plan->edit())) scheduleRender();

  playerMap_ = TimeMap(plan->edit().speedSpans, duration_);
  itemSpeedSpans_ = plan->edit().speedSpans;
  std::shared_ptr<PreviewItem> item = build->item;
  player_ = services_.factory->makePlayer(item);
  emit playerChanged();
  QPointer<PreviewModel> self(this);
  timeObserver_ = player_->addPeriodicTimeObserver(kClockInterval, [self](media::MediaTime time) {
    if (self) self->playerTimeChanged(time.seconds());
  });
  installEndObserver(item);
  updatePlaybackEnd();
  seek(trimRange().start);
  emit loadFinished();
}

void PreviewModel::stop() {
  flushPendingChanges();
  ++loadGeneration_;
  loading_ = false;
  if (player_) player_->pause();
  if (timeObserver_ && player_) player_->removeTimeObserver(*timeObserver_);
  timeObserver_.reset();
  if (endObserver_) endObserver_->item->removeEndObserver(endObserver_->id);
  endObserver_.reset();
  // A seek of this player that is still in flight no longer holds the playhead.
  isSeeking_ = false;
  pendingSeek_.reset();
  if (player_) {
    player_.reset();
    emit playerChanged();
  }
}

void PreviewModel::playerTimeChanged(double seconds) {
  setIsPlaying(player_ && player_->rate() != 0);
  if (isSeeking_) return;
  double t = playerMap_.sourceTime(seconds);
  if (!(t > 0)) t = 0;
  if (t > duration_) t = duration_;
  setCurrentTime(t);
}

void PreviewModel::seek(double t) {
  if (!player_) return;
  if (!(t > 0)) t = 0;
  if (t > duration_) t = duration_;
  setCurrentTime(t);
  if (isSeeking_) {
    pendingSeek_ = t;
    return;
  }
  isSeeking_ = true;
  QPointer<PreviewModel> self(this);
  const std::uint64_t generation = loadGeneration_;
  player_->seek(playerTime(playerMap_.outputTime(t)), kZeroTolerance, kZeroTolerance,
                [self, generation](bool) {
                  QMetaObject::invokeMethod(
                      QCoreApplication::instance(),
                      [self, generation] {
                        // A completion of a player released since is stale.
                        if (self && self->loadGeneration_ == generation) self->finishSeek();
                      },
                      Qt::QueuedConnection);
                });
}

void PreviewModel::finishSeek() {
  isSeeking_ = false;
  if (pendingSeek_) {
    const double t = *pendingSeek_;
    pendingSeek_.reset();
    seek(t);
  }
}

void PreviewModel::step(double seconds) {
  if (isPlaying_) togglePlay();
  double t = currentTime_ + seconds;
  if (!(t > 0)) t = 0;
  if (t > duration_) t = duration_;
  seek(t);
}

void PreviewModel::togglePlay() {
  if (!player_) return;
  if (player_->rate() != 0) {
    player_->pause();
  } else {
    const TrimRange range = trimRange();
    if (currentTime_ < range.start || currentTime_ > range.end - kEndMargin) seek(range.start);
    player_->play();
  }
  setIsPlaying(player_->rate() != 0);
}

void PreviewModel::updatePlaybackEnd() {
  if (!player_) return;
  const std::shared_ptr<PreviewItem> item = player_->currentItem();
  if (!item) return;
  const TrimRange range = trimRange();
  if (range.end < duration_) {
    item->setForwardPlaybackEnd(playerTime(playerMap_.outputTime(range.end)));
  } else {
    item->setForwardPlaybackEnd(std::nullopt);
  }
}

void PreviewModel::installEndObserver(const std::shared_ptr<PreviewItem>& item) {
  if (endObserver_) endObserver_->item->removeEndObserver(endObserver_->id);
  endObserver_.reset();
  if (!item) return;
  QPointer<PreviewModel> self(this);
  endObserver_ = EndObserver{item, item->addEndObserver([self] {
                               if (self) self->playerDidReachEnd();
                             })};
}

void PreviewModel::playerDidReachEnd() {
  if (isLooping_ && player_) {
    const double start = trimRange().start;
    player_->seek(playerTime(playerMap_.outputTime(start)), kZeroTolerance, kZeroTolerance);
    setCurrentTime(start);
    player_->play();
    setIsPlaying(player_->rate() != 0);
  } else {
    setIsPlaying(false);
  }
}

void PreviewModel::setErrorMessage(std::optional<std::string> message) {
  if (errorMessage_ == message) return;
  errorMessage_ = std::move(message);
  emit errorMessageChanged();
}

void PreviewModel::setEditError(std::optional<std::string> message) {
  if (editError_ == message) return;
  editError_ = std::move(message);
  emit editErrorChanged();
}

void PreviewModel::setEdit(RecordingEdit edit) {
  if (edit_ == edit) return;
  edit_ = std::move(edit);
  emit editChanged();
}

void PreviewModel::setCurrentTime(double time) {
  if (currentTime_ == time) return;
  currentTime_ = time;
  emit currentTimeChanged();
}

void PreviewModel::setIsPlaying(bool playing) {
  if (isPlaying_ == playing) return;
  isPlaying_ = playing;
  emit isPlayingChanged();
}

}  // namespace brimlet
