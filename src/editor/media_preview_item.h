#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "editor/preview_composition.h"
#include "editor/preview_player.h"

namespace brimlet {

// The real player's item: a built preview composition with the settings the model changes while
// it plays. Its setters are called on the main thread; the player's threads read the forward end,
// the mix and the video composition under the item's lock.
class MediaPreviewItem : public PreviewItem {
 public:
  enum class Change { forwardEnd, audioMix, videoComposition };

  explicit MediaPreviewItem(std::shared_ptr<const PreviewComposition> composition);

  void setForwardPlaybackEnd(std::optional<media::MediaTime> end) override;
  std::optional<media::MediaTime> forwardPlaybackEnd() const override;
  void setAudioMix(std::optional<media::AudioMix> mix) override;
  std::optional<media::AudioMix> audioMix() const;
  std::optional<PreviewVideoComposition> videoComposition() const override;
  void setVideoComposition(const PreviewVideoComposition& composition) override;
  ObserverID addEndObserver(std::function<void()> handler) override;
  void removeEndObserver(ObserverID id) override;

  const PreviewComposition& composition() const { return *composition_; }
  // Where playing stops, in seconds: the forward end when it lies inside the item, else its end.
  double playbackEnd() const;

  // The player that plays the item hears of every change through `listener` (called on the main
  // thread, outside the item's lock); none when no player plays it.
  void setChangeListener(std::function<void(Change)> listener);
  // Calls the end observers. Main thread.
  void reportEnd();

 private:
  void changed(Change change);

  std::shared_ptr<const PreviewComposition> composition_;
  mutable std::mutex mutex_;  // guards the three below
  std::optional<media::MediaTime> forwardEnd_;
  std::optional<media::AudioMix> audioMix_;
  PreviewVideoComposition video_;
  // Main thread only.
  std::function<void(Change)> listener_;
  std::map<ObserverID, std::function<void()>> endObservers_;
  ObserverID nextID_ = 1;
};

}  // namespace brimlet
