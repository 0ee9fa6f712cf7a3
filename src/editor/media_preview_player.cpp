#include "editor/media_preview_player.h"

#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "base/cpu_count.h"

namespace brimlet {

namespace {

// Queues `call` onto the thread of `context`; dropped when the context is gone first.
template <class F>
void post(QObject* context, F&& call) {
  QMetaObject::invokeMethod(context, std::forward<F>(call), Qt::QueuedConnection);
}

}  // namespace

PreviewEngine::Statistics MediaPreviewPlayer::statistics() const {
  PreviewEngine::Statistics counts = engine_->statistics();
  const std::int64_t replaced = waitingFrame_->replaced();
  counts.presented -= replaced;
  counts.dropped += replaced;
  return counts;
}

int MediaPreviewPlayer::defaultComposeThreads() { return std::max(2, usableCpuCount() / 2); }

MediaPreviewPlayer::MediaPreviewPlayer(std::shared_ptr<MediaPreviewItem> item,
                                       std::unique_ptr<media::AudioOutput> output,
                                       std::shared_ptr<PreviewFrameSink> sink, Options options)
    : context_(std::make_unique<QObject>()), sink_(std::move(sink)) {
  QObject* context = context_.get();
  PreviewEngine::Callbacks callbacks;
  callbacks.frame = [this, context, slot = waitingFrame_](const PreviewFrame& frame,
                                                          std::uint64_t generation) {
    if (!slot->put({frame, generation})) return;
    post(context, [this, slot] {
      const auto waiting = slot->take();
      if (waiting && waiting->second == generation_ && sink_) sink_->present(waiting->first);
    });
  };
  callbacks.seekDone = [this, context](std::uint64_t seekID, std::uint64_t generation,
                                       bool finished) {
    post(context, [this, seekID, generation, finished] {
      if (generation != generation_) return;
      finishSeeks(finished, seekID);
      reportTime();
    });
  };
  callbacks.reachedEnd = [this, context](std::uint64_t generation) {
    post(context, [this, generation] { playbackEnded(generation); });
  };
  callbacks.failed = [this, context](const std::string& message, std::uint64_t generation) {
    post(context, [this, message, generation] {
      if (generation != generation_) return;
      finishSeeks(false, std::nullopt);
      if (failureHandler_) failureHandler_(message);
    });
  };
  const int threads = options.composeThreads > 0 ? options.composeThreads : defaultComposeThreads();
  engine_ =
      std::make_unique<PreviewEngine>(std::move(callbacks), std::move(output), sink_, threads);
  attach(item);
}

MediaPreviewPlayer::~MediaPreviewPlayer() {
  if (item_) item_->setChangeListener(nullptr);
  engine_.reset();
  context_.reset();
  finishSeeks(false, std::nullopt);
}

void MediaPreviewPlayer::attach(const std::shared_ptr<MediaPreviewItem>& item) {
  if (item_) item_->setChangeListener(nullptr);
  item_ = item;
  ++generation_;
  rate_ = 0;
  for (auto& [id, observer] : timeObservers_) observer.timer->stop();
  engine_->setItem(item_, generation_);
  if (!item_) return;
  item_->setChangeListener([this](MediaPreviewItem::Change change) {
    switch (change) {
      case MediaPreviewItem::Change::audioMix:
        engine_->setAudioMix(item_->audioMix());
        break;
      case MediaPreviewItem::Change::videoComposition:
        engine_->redraw();
        break;
      case MediaPreviewItem::Change::forwardEnd:
        break;  // read by the engine as it plays
    }
  });
}

void MediaPreviewPlayer::play() {
  if (!item_) return;
  rate_ = 1;
  engine_->play();
  for (auto& [id, observer] : timeObservers_) observer.timer->start();
}

void MediaPreviewPlayer::pause() {
  rate_ = 0;
  engine_->pause();
  for (auto& [id, observer] : timeObservers_) observer.timer->stop();
}

void MediaPreviewPlayer::seek(media::MediaTime time, media::MediaTime, media::MediaTime,
                              SeekCompletion completion) {
  // Tolerances are not needed: every seek shows exactly the frame at its time.
  const std::uint64_t id = nextSeekID_++;
  // A seek in flight is superseded.
  finishSeeks(false, std::nullopt);
  if (completion) seeks_[id] = std::move(completion);
  if (!item_) {
    finishSeeks(false, std::nullopt);
    return;
  }
  const double seconds = time.timescale > 0 ? time.seconds() : 0;
  engine_->seek(seconds, id);
}

void MediaPreviewPlayer::finishSeeks(bool finished, std::optional<std::uint64_t> upTo) {
  // Completions are taken out first: one may start the next seek.
  std::vector<SeekCompletion> due;
  for (auto it = seeks_.begin(); it != seeks_.end();) {
    if (upTo && it->first > *upTo) break;
    const bool isTarget = upTo && it->first == *upTo;
    due.push_back(std::move(it->second));
    it = seeks_.erase(it);
    if (isTarget) break;
  }
  const std::size_t last = due.size();
  for (std::size_t i = 0; i < last; ++i) {
    const bool finishedHere = finished && upTo && i + 1 == last;
    if (due[i]) due[i](finishedHere);
  }
}

void MediaPreviewPlayer::replaceCurrentItem(std::shared_ptr<PreviewItem> item) {
  finishSeeks(false, std::nullopt);
  attach(std::dynamic_pointer_cast<MediaPreviewItem>(item));
  reportTime();
}

PreviewPlayer::ObserverID MediaPreviewPlayer::addPeriodicTimeObserver(
    media::MediaTime interval, std::function<void(media::MediaTime)> handler) {
  const ObserverID id = nextObserverID_++;
  TimeObserver observer;
  observer.handler = std::move(handler);
  observer.timer = std::make_unique<QTimer>();
  observer.timer->setTimerType(Qt::PreciseTimer);
  const double seconds = interval.timescale > 0 ? interval.seconds() : 1.0 / 30;
  observer.timer->setInterval(std::max(1, static_cast<int>(std::lround(seconds * 1000))));
  QObject::connect(observer.timer.get(), &QTimer::timeout, context_.get(), [this, id] {
    auto found = timeObservers_.find(id);
    if (found == timeObservers_.end()) return;
    found->second.handler(playerTime(engine_->currentTime()));
  });
  if (rate_ != 0) observer.timer->start();
  timeObservers_.emplace(id, std::move(observer));
  return id;
}

void MediaPreviewPlayer::removeTimeObserver(ObserverID id) { timeObservers_.erase(id); }

void MediaPreviewPlayer::reportTime() {
  const media::MediaTime now = playerTime(engine_->currentTime());
  std::vector<ObserverID> ids;
  for (const auto& [id, observer] : timeObservers_) ids.push_back(id);
  for (ObserverID id : ids) {
    auto found = timeObservers_.find(id);
    if (found != timeObservers_.end()) found->second.handler(now);
  }
}

void MediaPreviewPlayer::playbackEnded(std::uint64_t generation) {
  // Played again before the report came: the report is out of date.
  if (generation != generation_ || !item_ || engine_->isPlaying()) return;
  rate_ = 0;
  for (auto& [id, observer] : timeObservers_) observer.timer->stop();
  reportTime();
  // An observer may replace the item or seek: keep the item alive while they run.
  const std::shared_ptr<MediaPreviewItem> item = item_;
  item->reportEnd();
}

}  // namespace brimlet
