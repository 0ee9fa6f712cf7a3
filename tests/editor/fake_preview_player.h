#pragma once

// A player and a factory that play nothing: tests drive the clock, seek completions and the end
// of playback by hand and read back what the model asked of them.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/preview_factory.h"
#include "editor/preview_player.h"

namespace brimlet::editor_testing {

class FakePreviewItem : public PreviewItem {
 public:
  void setForwardPlaybackEnd(std::optional<media::MediaTime> end) override { forwardEnd = end; }
  std::optional<media::MediaTime> forwardPlaybackEnd() const override { return forwardEnd; }
  void setAudioMix(std::optional<media::AudioMix> mix) override {
    audioMix = std::move(mix);
    ++audioMixCount;
  }
  std::optional<PreviewVideoComposition> videoComposition() const override { return video; }
  void setVideoComposition(const PreviewVideoComposition& composition) override {
    video = composition;
    ++videoCompositionCount;
  }
  ObserverID addEndObserver(std::function<void()> handler) override;
  void removeEndObserver(ObserverID id) override { endObservers.erase(id); }

  // Calls every end observer, as playback reaching the forward end does.
  void reachEnd();

  std::optional<media::MediaTime> forwardEnd;
  std::optional<media::AudioMix> audioMix;
  int audioMixCount = 0;
  std::optional<PreviewVideoComposition> video = PreviewVideoComposition{1920, 1080, {1, 60}};
  int videoCompositionCount = 0;
  std::map<ObserverID, std::function<void()>> endObservers;
  ObserverID nextID = 1;
};

class FakePreviewPlayer : public PreviewPlayer {
 public:
  struct Seek {
    media::MediaTime time;
    media::MediaTime toleranceBefore;
    media::MediaTime toleranceAfter;
    bool hasCompletion = false;
  };

  explicit FakePreviewPlayer(std::shared_ptr<PreviewItem> item) : item_(std::move(item)) {}
  ~FakePreviewPlayer() override;

  void play() override { rate_ = 1; }
  void pause() override { rate_ = 0; }
  double rate() const override { return rate_; }
  void seek(media::MediaTime time, media::MediaTime toleranceBefore,
            media::MediaTime toleranceAfter, SeekCompletion completion) override;
  std::shared_ptr<PreviewItem> currentItem() const override { return item_; }
  void replaceCurrentItem(std::shared_ptr<PreviewItem> item) override;
  ObserverID addPeriodicTimeObserver(media::MediaTime interval,
                                     std::function<void(media::MediaTime)> handler) override;
  void removeTimeObserver(ObserverID id) override { timeObservers.erase(id); }

  // Finishes the oldest seek whose completion is still owed.
  void completeSeek(bool finished = true);
  // Reports `time` to every time observer, as the periodic clock does.
  void tick(media::MediaTime time);
  FakePreviewItem* fakeItem() const { return dynamic_cast<FakePreviewItem*>(item_.get()); }

  std::vector<Seek> seeks;
  std::deque<SeekCompletion> pendingCompletions;
  std::map<ObserverID, std::function<void(media::MediaTime)>> timeObservers;
  std::vector<media::MediaTime> timeObserverIntervals;
  int replacedItems = 0;

 private:
  std::shared_ptr<PreviewItem> item_;
  double rate_ = 0;
  ObserverID nextID_ = 1;
};

// Builds the real render plan of the folder for the edit and a fake item around it.
class FakePreviewFactory : public PreviewFactory {
 public:
  PreviewBuild makePreviewItem(const RecordingBundle& bundle, const RecordingEdit& edit) override;
  std::unique_ptr<PreviewPlayer> makePlayer(std::shared_ptr<PreviewItem> item) override;

  // The mixer every build hands out, none by default.
  std::optional<AudioMixer> mixer;
  // When set, builds throw this message.
  std::optional<std::string> failure;
  // Called on the building thread before a build; a test may block it there.
  std::function<void()> beforeBuild;
  // The edits builds were made for, in order.
  std::vector<RecordingEdit> builtEdits;
  // The last player made; owned by the model.
  FakePreviewPlayer* player = nullptr;

 private:
  std::mutex mutex_;  // guards builtEdits while builds run off the main thread
};

}  // namespace brimlet::editor_testing
