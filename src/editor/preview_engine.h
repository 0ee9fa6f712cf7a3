#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "editor/media_preview_item.h"
#include "editor/preview_compositor.h"
#include "editor/preview_frame_sink.h"
#include "media/audio_output.h"

namespace brimlet {

namespace media {
class CompositionReader;
}

// The working part of the preview player: decoding, composing and sound on threads of their own.
// A scheduler thread keeps the frames of the next moments composing on a pool of compose threads
// and hands each one over when the sound clock (the master clock) reaches it; a frame that is
// ready only after its moment has passed is dropped, not shown late. Playing (and a seek while
// playing) starts the clock once the first frames after the playhead are composed, or after a
// quarter of a second at most, so that the first frames are not lost to a cold start. Seeks and
// redraws compose the exact frame at their time. Decoding runs ahead of the playhead on a thread of
// its own while playing.
//
// Every method may be called from any thread; the callbacks are called on the engine's threads.
// Each item set starts a new generation: the work of an old item is cancelled and nothing of it
// is reported after setItem returned.
class PreviewEngine {
 public:
  struct Callbacks {
    std::function<void(const PreviewFrame& frame, std::uint64_t generation)> frame;
    // A seek's frame was handed to `frame` (finished), or the seek was given up because the
    // item's files cannot be read.
    std::function<void(std::uint64_t seekID, std::uint64_t generation, bool finished)> seekDone;
    // Playing reached the item's playback end and stopped there.
    std::function<void(std::uint64_t generation)> reachedEnd;
    // The item's files cannot be read; the message says why.
    std::function<void(const std::string& message, std::uint64_t generation)> failed;
  };

  struct Statistics {
    std::int64_t presented = 0;
    std::int64_t dropped = 0;
  };

  PreviewEngine(Callbacks callbacks, std::unique_ptr<media::AudioOutput> output,
                std::shared_ptr<PreviewFrameSink> sink, int composeThreads);
  ~PreviewEngine();
  PreviewEngine(const PreviewEngine&) = delete;
  PreviewEngine& operator=(const PreviewEngine&) = delete;

  // Paused at time 0 of `item` (none: nothing plays).
  void setItem(std::shared_ptr<MediaPreviewItem> item, std::uint64_t generation);
  void play();
  void pause();
  bool isPlaying() const;
  // Shows the exact frame at composition time `t` (clamped to the item) and reports `seekID`.
  // Playing goes on from there.
  void seek(double t, std::uint64_t seekID);
  // Draws the frame at the playhead again (a changed plan or look).
  void redraw();
  // The sound from now on follows `mix`.
  void setAudioMix(std::optional<media::AudioMix> mix);
  // The playhead in composition seconds.
  double currentTime() const;
  Statistics statistics() const;

 private:
  struct Sources;
  struct Job {
    std::uint64_t generation = 0;
    std::uint64_t epoch = 0;
    // The frame's index at the frame rate while playing; -1 for a still (seek or redraw).
    std::int64_t index = -1;
    double time = 0;
    std::optional<std::uint64_t> seekID;
    std::chrono::steady_clock::time_point due;
    std::shared_ptr<Sources> sources;
    // Requested when the frame is no longer wanted (a new item, a later seek).
    std::stop_token stop;
  };
  struct Result {
    Job job;
    PreviewFrame frame;
  };

  void schedule(std::stop_token stop);
  void compose(std::stop_token stop);
  void decodeAhead(std::stop_token stop);
  // Decodes the webcam picture of the still `job` into its reader's cache.
  static void warmWebcam(const Job& job);
  std::optional<Result> render(const Job& job, Sources& sources);

  // With mutex_ held.
  double nowLocked() const;
  void wakeSchedulerLocked();
  void startSoundLocked();
  void stopSoundLocked();
  // Holds the clock until the first frames of the playing pipeline are composed.
  void prerollLocked();
  void endPrerollIfReadyLocked();
  void restartPipelineLocked();
  std::int64_t fillSound(float* out, std::int64_t frames);

  Callbacks callbacks_;
  std::unique_ptr<media::AudioOutput> output_;
  std::shared_ptr<PreviewFrameSink> sink_;
  PreviewCompositor compositor_;
  int lookahead_ = 2;
  int workerCount_ = 1;

  mutable std::mutex mutex_;  // guards everything down to the threads, and wakes them
  std::condition_variable_any schedulerWake_;
  // Something the scheduler acts on changed since it last looked.
  bool woken_ = false;
  std::condition_variable_any workerWake_;
  std::condition_variable_any decoderWake_;
  // The still whose webcam picture the decode-ahead thread is to decode next.
  std::optional<Job> webcamStill_;
  std::shared_ptr<MediaPreviewItem> item_;
  std::uint64_t generation_ = 0;
  // Bumped whenever composed frames of the playing pipeline lose their use (a seek, play, pause).
  std::uint64_t epoch_ = 0;
  std::shared_ptr<Sources> sources_;
  bool sourcesFailed_ = false;
  bool playing_ = false;
  // Playing, with the clock held until the first frames are ready (or prerollUntil_).
  bool prerolling_ = false;
  std::chrono::steady_clock::time_point prerollUntil_;
  // The playhead while paused; the composition time at the sound clock's start while playing.
  double position_ = 0;
  std::optional<std::pair<double, std::uint64_t>> seekTarget_;
  bool redraw_ = false;
  bool stillInFlight_ = false;
  // Stops the decoding of the still in flight once a later seek or a new item makes it useless.
  std::stop_source stillStop_;
  std::deque<Job> jobs_;
  std::map<std::int64_t, Result> results_;
  std::optional<Result> still_;
  std::int64_t nextIndex_ = 0;
  // Frames of the playing pipeline asked for and not yet composed.
  int outstanding_ = 0;
  // How long composing one frame takes lately, in seconds.
  double composeSeconds_ = 0;
  std::int64_t lastPresented_ = -1;
  // The frame at the playhead when the playing pipeline last started.
  std::int64_t pipelineStart_ = 0;
  Statistics statistics_;

  std::mutex soundMutex_;  // guards the sound reader and its pending samples
  std::unique_ptr<media::CompositionReader> sound_;
  std::vector<float> pendingSound_;
  std::size_t pendingOffset_ = 0;

  std::vector<std::jthread> workers_;
  std::jthread decoder_;
  std::jthread scheduler_;
};

}  // namespace brimlet
