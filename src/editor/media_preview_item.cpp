#include "editor/media_preview_item.h"

#include <algorithm>

namespace brimlet {

MediaPreviewItem::MediaPreviewItem(std::shared_ptr<const PreviewComposition> composition)
    : composition_(std::move(composition)),
      audioMix_(composition_->audioMix),
      video_(composition_->videoComposition) {}

void MediaPreviewItem::setForwardPlaybackEnd(std::optional<media::MediaTime> end) {
  {
    std::lock_guard lock(mutex_);
    forwardEnd_ = end;
  }
  changed(Change::forwardEnd);
}

std::optional<media::MediaTime> MediaPreviewItem::forwardPlaybackEnd() const {
  std::lock_guard lock(mutex_);
  return forwardEnd_;
}

void MediaPreviewItem::setAudioMix(std::optional<media::AudioMix> mix) {
  {
    std::lock_guard lock(mutex_);
    audioMix_ = std::move(mix);
  }
  changed(Change::audioMix);
}

std::optional<media::AudioMix> MediaPreviewItem::audioMix() const {
  std::lock_guard lock(mutex_);
  return audioMix_;
}

std::optional<PreviewVideoComposition> MediaPreviewItem::videoComposition() const {
  std::lock_guard lock(mutex_);
  return video_;
}

void MediaPreviewItem::setVideoComposition(const PreviewVideoComposition& composition) {
  {
    std::lock_guard lock(mutex_);
    video_ = composition;
  }
  changed(Change::videoComposition);
}

PreviewItem::ObserverID MediaPreviewItem::addEndObserver(std::function<void()> handler) {
  const ObserverID id = nextID_++;
  endObservers_[id] = std::move(handler);
  return id;
}

void MediaPreviewItem::removeEndObserver(ObserverID id) { endObservers_.erase(id); }

double MediaPreviewItem::playbackEnd() const {
  const double end = composition_->duration();
  std::lock_guard lock(mutex_);
  if (forwardEnd_ && forwardEnd_->timescale > 0)
    return std::clamp(forwardEnd_->seconds(), 0.0, end);
  return end;
}

void MediaPreviewItem::setChangeListener(std::function<void(Change)> listener) {
  listener_ = std::move(listener);
}

void MediaPreviewItem::reportEnd() {
  // An observer may remove itself or others.
  const auto observers = endObservers_;
  for (const auto& [id, handler] : observers) {
    if (endObservers_.count(id)) handler();
  }
}

void MediaPreviewItem::changed(Change change) {
  if (listener_) listener_(change);
}

}  // namespace brimlet
