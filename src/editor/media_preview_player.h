#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "base/latest_slot.h"
#include "editor/media_preview_item.h"
#include "editor/preview_engine.h"
#include "editor/preview_frame_sink.h"
#include "editor/preview_player.h"
#include "media/audio_output.h"

namespace brimlet {

// The preview player: plays a MediaPreviewItem through a PreviewEngine into a frame sink, with
// the sound on an AudioOutput whose clock is the master clock. Lives on the main thread, which
// only receives finished frames, seek completions, end reports and failures by queued calls;
// each carries the generation of its item, and a report of an older item is dropped.
class MediaPreviewPlayer : public PreviewPlayer {
 public:
  struct Options {
    // Threads that compose frames; 0 chooses from the machine.
    int composeThreads = 0;
  };

  MediaPreviewPlayer(std::shared_ptr<MediaPreviewItem> item,
                     std::unique_ptr<media::AudioOutput> output,
                     std::shared_ptr<PreviewFrameSink> sink, Options options);
  // Owed seek completions are delivered (unfinished) before the player goes.
  ~MediaPreviewPlayer() override;

  void play() override;
  void pause() override;
  double rate() const override { return rate_; }
  void seek(media::MediaTime time, media::MediaTime toleranceBefore,
            media::MediaTime toleranceAfter, SeekCompletion completion) override;
  std::shared_ptr<PreviewItem> currentItem() const override { return item_; }
  void replaceCurrentItem(std::shared_ptr<PreviewItem> item) override;
  ObserverID addPeriodicTimeObserver(media::MediaTime interval,
                                     std::function<void(media::MediaTime)> handler) override;
  void removeTimeObserver(ObserverID id) override;

  // The playhead in composition seconds.
  double currentTime() const { return engine_->currentTime(); }
  // The engine's counts; a frame replaced by a newer one before the main thread showed it counts
  // as dropped, not presented.
  PreviewEngine::Statistics statistics() const;
  // Called with the message when the item's files cannot be read. Main thread.
  void setFailureHandler(std::function<void(const std::string&)> handler) {
    failureHandler_ = std::move(handler);
  }

  // Threads that compose frames by default: half the usable processors, at least 2.
  static int defaultComposeThreads();

 private:
  struct TimeObserver {
    std::function<void(media::MediaTime)> handler;
    std::unique_ptr<QTimer> timer;
  };

  void attach(const std::shared_ptr<MediaPreviewItem>& item);
  void reportTime();
  void finishSeeks(bool finished, std::optional<std::uint64_t> upTo);
  void playbackEnded(std::uint64_t generation);

  // The context of every queued call: gone with the player, so no call outlives it.
  std::unique_ptr<QObject> context_;
  // The frame waiting for the main thread, with its generation: at most one, the newest, so a
  // main thread held up for a while gets one picture, not every one composed meanwhile.
  std::shared_ptr<LatestSlot<std::pair<PreviewFrame, std::uint64_t>>> waitingFrame_ =
      std::make_shared<LatestSlot<std::pair<PreviewFrame, std::uint64_t>>>();
  std::shared_ptr<PreviewFrameSink> sink_;
  std::unique_ptr<PreviewEngine> engine_;
  std::shared_ptr<MediaPreviewItem> item_;
  std::uint64_t generation_ = 0;
  double rate_ = 0;
  std::uint64_t nextSeekID_ = 1;
  std::map<std::uint64_t, SeekCompletion> seeks_;
  std::map<ObserverID, TimeObserver> timeObservers_;
  ObserverID nextObserverID_ = 1;
  std::function<void(const std::string&)> failureHandler_;
};

}  // namespace brimlet
