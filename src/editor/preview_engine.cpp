#include "editor/preview_engine.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "media/composition_reader.h"
#include "media/frame_converter.h"
#include "media/media_error.h"
#include "media/seekable_video_reader.h"

namespace brimlet {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The decode-ahead thread looks again this often when the cache ahead is full.
constexpr std::chrono::milliseconds kDecodeIdle{4};
// Playing waits at most this long for its first frames before the clock starts.
constexpr std::chrono::milliseconds kLongestPreroll{250};

// What the user reads of a failure: the step and file with the reason.
std::string describe(const std::exception& error) {
  if (const auto* media = dynamic_cast<const MediaError*>(&error)) {
    return "The preview cannot be played: " + media->context() + ": " + media->what();
  }
  return error.what();
}

double frameRateOf(const MediaPreviewItem& item) {
  const auto video = item.videoComposition();
  if (!video || video->frameDuration.value <= 0 || video->frameDuration.timescale <= 0) return 60;
  return 1.0 / video->frameDuration.seconds();
}

}  // namespace

// The open files of one item. Each reader is used by one thread at a time, under its lock.
struct PreviewEngine::Sources {
  std::shared_ptr<MediaPreviewItem> item;
  // Requested when the item is replaced: its frames in progress stop decoding.
  std::stop_source stop;
  std::mutex screenMutex;  // guards screen
  std::unique_ptr<media::SeekableVideoReader> screen;
  std::mutex webcamMutex;  // guards webcam
  std::unique_ptr<media::SeekableVideoReader> webcam;
};

PreviewEngine::PreviewEngine(Callbacks callbacks, std::unique_ptr<media::AudioOutput> output,
                             std::shared_ptr<PreviewFrameSink> sink, int composeThreads)
    : callbacks_(std::move(callbacks)), output_(std::move(output)), sink_(std::move(sink)) {
  composeThreads = std::max(1, composeThreads);
  workerCount_ = composeThreads;
  lookahead_ = composeThreads + 2;
  for (int i = 0; i < composeThreads; ++i) {
    workers_.emplace_back([this](std::stop_token stop) { compose(stop); });
  }
  decoder_ = std::jthread([this](std::stop_token stop) { decodeAhead(stop); });
  scheduler_ = std::jthread([this](std::stop_token stop) { schedule(stop); });
}

PreviewEngine::~PreviewEngine() {
  output_->stop();
  {
    // Decoding in progress gives up rather than holding up the joins below.
    std::lock_guard lock(mutex_);
    stillStop_.request_stop();
    if (sources_) sources_->stop.request_stop();
  }
  scheduler_.request_stop();
  decoder_.request_stop();
  for (std::jthread& worker : workers_) worker.request_stop();
  scheduler_ = {};
  decoder_ = {};
  workers_.clear();
}

void PreviewEngine::setItem(std::shared_ptr<MediaPreviewItem> item, std::uint64_t generation) {
  std::unique_lock lock(mutex_);
  if (playing_) stopSoundLocked();
  playing_ = false;
  prerolling_ = false;
  item_ = std::move(item);
  generation_ = generation;
  ++epoch_;
  outstanding_ = 0;
  if (sources_) sources_->stop.request_stop();
  stillStop_.request_stop();
  sources_.reset();
  sourcesFailed_ = false;
  jobs_.clear();
  webcamStill_.reset();
  results_.clear();
  still_.reset();
  stillInFlight_ = false;
  seekTarget_.reset();
  redraw_ = item_ != nullptr;
  position_ = 0;
  {
    std::lock_guard sound(soundMutex_);
    sound_.reset();
    pendingSound_.clear();
    pendingOffset_ = 0;
  }
  wakeSchedulerLocked();
}

void PreviewEngine::play() {
  std::lock_guard lock(mutex_);
  if (playing_ || !item_) return;
  playing_ = true;
  restartPipelineLocked();
  prerollLocked();
}

void PreviewEngine::pause() {
  std::lock_guard lock(mutex_);
  if (!playing_) return;
  position_ = nowLocked();
  stopSoundLocked();
  playing_ = false;
  prerolling_ = false;
  ++epoch_;
  outstanding_ = 0;
  results_.clear();
  wakeSchedulerLocked();
}

bool PreviewEngine::isPlaying() const {
  std::lock_guard lock(mutex_);
  return playing_;
}

void PreviewEngine::seek(double t, std::uint64_t seekID) {
  std::lock_guard lock(mutex_);
  if (!item_) return;
  const double end = item_->composition().duration();
  t = std::isfinite(t) ? std::clamp(t, 0.0, end) : 0.0;
  if (playing_) stopSoundLocked();
  position_ = t;
  seekTarget_ = {t, seekID};
  if (stillInFlight_) stillStop_.request_stop();
  if (playing_) {
    restartPipelineLocked();
    prerollLocked();
  }
  wakeSchedulerLocked();
}

void PreviewEngine::redraw() {
  std::lock_guard lock(mutex_);
  redraw_ = true;
  wakeSchedulerLocked();
}

void PreviewEngine::setAudioMix(std::optional<media::AudioMix> mix) {
  std::lock_guard sound(soundMutex_);
  if (!sound_) return;
  // What was mixed ahead with the old curves is mixed again, so the change is heard at once.
  const auto unplayed = static_cast<std::int64_t>(
      (pendingSound_.size() - std::min(pendingOffset_, pendingSound_.size())) / 2);
  sound_->setMix(mix.value_or(media::AudioMix()));
  sound_->seek(sound_->position() - unplayed);
  pendingSound_.clear();
  pendingOffset_ = 0;
}

double PreviewEngine::currentTime() const {
  std::lock_guard lock(mutex_);
  return nowLocked();
}

PreviewEngine::Statistics PreviewEngine::statistics() const {
  std::lock_guard lock(mutex_);
  return statistics_;
}

void PreviewEngine::wakeSchedulerLocked() {
  woken_ = true;
  schedulerWake_.notify_all();
}

double PreviewEngine::nowLocked() const {
  if (!playing_ || prerolling_) return position_;
  double now = position_ + output_->clock();
  // Between the clock passing the end and the scheduler noticing it, the time
  // reported must not run past the end it then settles on.
  if (item_) now = std::min(now, std::max(position_, item_->playbackEnd()));
  return now;
}

void PreviewEngine::startSoundLocked() {
  {
    std::lock_guard sound(soundMutex_);
    if (sound_) sound_->seek(media::ticksFromSeconds(position_));
    pendingSound_.clear();
    pendingOffset_ = 0;
  }
  output_->start([this](float* out, std::int64_t frames) { return fillSound(out, frames); });
}

void PreviewEngine::stopSoundLocked() { output_->stop(); }

void PreviewEngine::prerollLocked() {
  prerolling_ = true;
  prerollUntil_ = SteadyClock::now() + kLongestPreroll;
  wakeSchedulerLocked();
}

void PreviewEngine::endPrerollIfReadyLocked() {
  if (!prerolling_) return;
  const double fps = frameRateOf(*item_);
  // The frames after the playhead that playing can ask for before the end.
  const auto remaining =
      static_cast<std::int64_t>(std::ceil(item_->playbackEnd() * fps - 1e-9)) - 1 - pipelineStart_;
  const auto wanted = static_cast<std::size_t>(
      std::clamp<std::int64_t>(remaining, 0, static_cast<std::int64_t>(workerCount_)));
  const bool allAskedForAreDone = outstanding_ == 0 && nextIndex_ > pipelineStart_ + 1;
  if (results_.size() >= wanted || allAskedForAreDone || SteadyClock::now() >= prerollUntil_) {
    prerolling_ = false;
    startSoundLocked();
  }
}

void PreviewEngine::restartPipelineLocked() {
  ++epoch_;
  outstanding_ = 0;
  results_.clear();
  std::erase_if(jobs_, [](const Job& job) { return job.index >= 0; });
  const double fps = item_ ? frameRateOf(*item_) : 60;
  // The frame at the playhead is on screen already (or a seek brings it).
  const auto current = static_cast<std::int64_t>(std::floor(position_ * fps + 1e-9));
  lastPresented_ = current;
  pipelineStart_ = current;
  nextIndex_ = current + 1;
  wakeSchedulerLocked();
}

std::int64_t PreviewEngine::fillSound(float* out, std::int64_t frames) {
  std::lock_guard sound(soundMutex_);
  if (!sound_) return 0;
  std::int64_t filled = 0;
  while (filled < frames) {
    if (pendingOffset_ >= pendingSound_.size()) {
      std::optional<media::AudioSampleBuffer> buffer = sound_->copyNextSampleBuffer();
      if (!buffer) break;
      pendingSound_ = std::move(buffer->samples);
      pendingOffset_ = 0;
    }
    const auto available = static_cast<std::int64_t>((pendingSound_.size() - pendingOffset_) / 2);
    const std::int64_t count = std::min(frames - filled, available);
    std::copy_n(pendingSound_.data() + pendingOffset_, count * 2, out + filled * 2);
    pendingOffset_ += static_cast<std::size_t>(count) * 2;
    filled += count;
  }
  return filled;
}

void PreviewEngine::schedule(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    if (item_ && !sources_ && !sourcesFailed_) {
      // Files are opened outside the lock; a new item set meanwhile wins.
      const std::shared_ptr<MediaPreviewItem> item = item_;
      const std::uint64_t generation = generation_;
      lock.unlock();
      auto sources = std::make_shared<Sources>();
      sources->item = item;
      std::unique_ptr<media::CompositionReader> sound;
      std::optional<std::string> failure;
      try {
        const PreviewComposition& composition = item->composition();
        sources->screen = media::SeekableVideoReader::open(composition.screenFile);
        if (!sources->screen) throw std::runtime_error("The recording has no video track.");
        if (composition.webcamTrack()) {
          sources->webcam = media::SeekableVideoReader::open(composition.webcamFile);
        }
        if (!composition.audio.tracks().empty()) {
          sound = std::make_unique<media::CompositionReader>(
              composition.audio, item->audioMix().value_or(media::AudioMix()));
          if (!sound->startReading()) throw std::runtime_error(sound->error().value_or(""));
        }
      } catch (const std::exception& error) {
        failure = describe(error);
      }
      lock.lock();
      if (generation != generation_) continue;
      if (failure) {
        sourcesFailed_ = true;
        lock.unlock();
        if (callbacks_.failed) callbacks_.failed(*failure, generation);
        lock.lock();
        continue;
      }
      sources_ = std::move(sources);
      std::lock_guard soundLock(soundMutex_);
      sound_ = std::move(sound);
      if (sound_) sound_->seek(media::ticksFromSeconds(position_));
      continue;
    }

    std::vector<std::function<void()>> calls;
    const std::uint64_t generation = generation_;
    if (still_) {
      Result result = std::move(*still_);
      still_.reset();
      stillInFlight_ = false;
      // A still that a later seek superseded is not shown: the later one follows.
      if (!seekTarget_) {
        calls.push_back([this, frame = result.frame, generation] {
          if (callbacks_.frame) callbacks_.frame(frame, generation);
        });
        if (result.job.seekID) {
          calls.push_back([this, id = *result.job.seekID, generation] {
            if (callbacks_.seekDone) callbacks_.seekDone(id, generation, true);
          });
        }
      }
    }
    if (sourcesFailed_ && seekTarget_) {
      calls.push_back([this, id = seekTarget_->second, generation] {
        if (callbacks_.seekDone) callbacks_.seekDone(id, generation, false);
      });
      seekTarget_.reset();
    }
    if (!stillInFlight_ && sources_ && (seekTarget_ || redraw_)) {
      stillStop_ = std::stop_source();
      Job job{generation_,
              epoch_,
              -1,
              seekTarget_ ? seekTarget_->first : nowLocked(),
              seekTarget_ ? std::optional(seekTarget_->second) : std::nullopt,
              SteadyClock::now(),
              sources_,
              stillStop_.get_token()};
      seekTarget_.reset();
      redraw_ = false;
      stillInFlight_ = true;
      if (sources_->webcam) {
        webcamStill_ = job;
        decoderWake_.notify_all();
      }
      jobs_.push_front(std::move(job));
      workerWake_.notify_all();
    }

    std::optional<std::chrono::duration<double>> wait;
    if (playing_ && sources_) {
      endPrerollIfReadyLocked();
      const double now = nowLocked();
      const double end = item_->playbackEnd();
      if (now >= end) {
        position_ = end;
        stopSoundLocked();
        playing_ = false;
        prerolling_ = false;
        ++epoch_;
        outstanding_ = 0;
        results_.clear();
        calls.push_back([this, generation] {
          if (callbacks_.reachedEnd) callbacks_.reachedEnd(generation);
        });
      } else {
        const double fps = frameRateOf(*item_);
        const auto due = static_cast<std::int64_t>(std::floor(now * fps + 1e-9));
        // Slots that passed without their frame: each is a dropped frame.
        for (std::int64_t index = lastPresented_ + 1; index < due; ++index) ++statistics_.dropped;
        lastPresented_ = std::max(lastPresented_, due - 1);
        std::erase_if(results_, [due](const auto& entry) { return entry.first < due; });
        if (auto found = results_.find(due); found != results_.end() && due > lastPresented_) {
          PreviewFrame frame = std::move(found->second.frame);
          results_.erase(found);
          lastPresented_ = due;
          ++statistics_.presented;
          calls.push_back([this, frame = std::move(frame), generation] {
            if (callbacks_.frame) callbacks_.frame(frame, generation);
          });
        }
        // A frame asked for now is ready about one compose time later: when composing cannot keep
        // up, frames are asked for where they will still be on time, and those in between are
        // skipped, rather than every frame arriving late.
        const auto reach = static_cast<std::int64_t>(std::ceil(composeSeconds_ * fps));
        nextIndex_ = std::max(nextIndex_, due + (reach > 1 ? reach : 0));
        const auto wall = SteadyClock::now();
        bool submitted = false;
        while (outstanding_ < workerCount_ + 1 && nextIndex_ <= due + reach + lookahead_ &&
               static_cast<double>(nextIndex_) / fps < end) {
          const double time = static_cast<double>(nextIndex_) / fps;
          const auto dueAt = wall + std::chrono::duration_cast<SteadyClock::duration>(
                                        std::chrono::duration<double>(time - now));
          jobs_.push_back({generation_, epoch_, nextIndex_, time, std::nullopt, dueAt, sources_,
                           sources_->stop.get_token()});
          ++nextIndex_;
          ++outstanding_;
          submitted = true;
        }
        if (submitted) workerWake_.notify_all();
        const double nextSlot = std::min(static_cast<double>(due + 1) / fps, end);
        wait = std::chrono::duration<double>(std::max(0.0, nextSlot - now) + 0.0005);
      }
    }

    if (!calls.empty()) {
      lock.unlock();
      for (const auto& call : calls) call();
      lock.lock();
      continue;
    }
    if (wait) {
      schedulerWake_.wait_for(lock, stop, *wait, [this] { return woken_; });
    } else {
      schedulerWake_.wait(lock, stop, [this] { return woken_; });
    }
    woken_ = false;
  }
}

std::optional<PreviewEngine::Result> PreviewEngine::render(const Job& job, Sources& sources) {
  thread_local media::FrameConverter screenConverter;
  thread_local media::FrameConverter webcamConverter;
  const PreviewComposition& composition = sources.item->composition();
  const double fileTime = videoSourceTime(composition.screenTrack(), job.time).value_or(0);
  media::VideoPicture screen;
  {
    std::lock_guard lock(sources.screenMutex);
    screen = sources.screen->pictureAt(fileTime, job.stop);
  }
  if (job.stop.stop_requested()) return std::nullopt;
  const engine::Image screenImage =
      engine::Image::fromQImage(screenConverter.toImage(*screen.frame));
  engine::Image webcamImage;
  if (sources.webcam && composition.webcamTrack()) {
    if (const auto webcamTime = videoSourceTime(*composition.webcamTrack(), job.time)) {
      media::VideoPicture webcam;
      {
        std::lock_guard lock(sources.webcamMutex);
        webcam = sources.webcam->pictureAt(*webcamTime, job.stop);
      }
      webcamImage = engine::Image::fromQImage(webcamConverter.toImage(*webcam.frame));
    }
  }
  const QSize view = sink_ ? sink_->pixelSize() : QSize();
  engine::Image frame =
      compositor_.compose(composition.instruction, screenImage, webcamImage, job.time, view);
  return Result{job, PreviewFrame{frame.qimage(), job.time, job.due}};
}

void PreviewEngine::compose(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    if (!workerWake_.wait(lock, stop, [this] { return !jobs_.empty(); })) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    const bool stale = job.generation != generation_ || (job.index >= 0 && job.epoch != epoch_) ||
                       (job.index >= 0 && job.index <= lastPresented_);
    if (stale) {
      if (job.index < 0 && job.generation == generation_) stillInFlight_ = false;
      if (job.index >= 0 && job.generation == generation_ && job.epoch == epoch_) --outstanding_;
      continue;
    }
    lock.unlock();
    std::optional<Result> result;
    std::optional<std::string> failure;
    const auto started = SteadyClock::now();
    try {
      result = render(job, *job.sources);
    } catch (const std::exception& error) {
      failure = describe(error);
    }
    const double took = std::chrono::duration<double>(SteadyClock::now() - started).count();
    lock.lock();
    if (job.index >= 0 && job.generation == generation_ && job.epoch == epoch_) {
      --outstanding_;
      composeSeconds_ = composeSeconds_ * 0.8 + took * 0.2;
    }
    if (job.generation != generation_) continue;
    if (failure) {
      if (job.index < 0) stillInFlight_ = false;
      lock.unlock();
      if (callbacks_.failed) callbacks_.failed(*failure, job.generation);
      lock.lock();
      continue;
    }
    if (!result) {
      // Given up half-way: a later seek or a new item has the thread next.
      if (job.index < 0) stillInFlight_ = false;
      wakeSchedulerLocked();
      continue;
    }
    if (job.index < 0) {
      still_ = std::move(result);
    } else if (job.epoch == epoch_) {
      results_.insert_or_assign(job.index, std::move(*result));
    }
    wakeSchedulerLocked();
  }
}

void PreviewEngine::warmWebcam(const Job& job) {
  Sources& sources = *job.sources;
  const auto* track = sources.item->composition().webcamTrack();
  if (!sources.webcam || !track) return;
  const auto webcamTime = videoSourceTime(*track, job.time);
  if (!webcamTime) return;
  try {
    std::lock_guard lock(sources.webcamMutex);
    sources.webcam->pictureAt(*webcamTime, job.stop);
  } catch (const std::exception&) {
    // The still's own read of the picture reports the failure.
  }
}

void PreviewEngine::decodeAhead(std::stop_token stop) {
  while (!stop.stop_requested()) {
    std::shared_ptr<Sources> sources;
    {
      std::unique_lock lock(mutex_);
      if (!decoderWake_.wait_for(lock, stop, kDecodeIdle,
                                 [this] { return webcamStill_ || (playing_ && sources_); })) {
        continue;
      }
      if (webcamStill_) {
        const Job still = std::move(*webcamStill_);
        webcamStill_.reset();
        lock.unlock();
        warmWebcam(still);
        continue;
      }
      sources = sources_;
    }
    bool decoded = false;
    try {
      {
        std::lock_guard lock(sources->screenMutex);
        decoded = sources->screen->readAhead() || decoded;
      }
      if (sources->webcam) {
        std::lock_guard lock(sources->webcamMutex);
        decoded = sources->webcam->readAhead() || decoded;
      }
    } catch (const std::exception&) {
      // The frame that needs the picture reports the failure.
    }
    if (!decoded) {
      std::unique_lock lock(mutex_);
      decoderWake_.wait_for(lock, stop, kDecodeIdle, [] { return false; });
    }
  }
}

}  // namespace brimlet
