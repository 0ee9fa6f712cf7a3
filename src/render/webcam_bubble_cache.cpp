#include "render/webcam_bubble_cache.h"

namespace brimlet {

WebcamBubbleCache::WebcamBubbleCache(std::shared_ptr<const RenderSettings> settings)
    : settings_(std::move(settings)) {}

std::shared_ptr<const WebcamBubble> WebcamBubbleCache::bubbleFor(const WebcamStyle& style) const {
  {
    std::lock_guard lock(mutex_);
    for (auto look = looks_.begin(); look != looks_.end(); ++look) {
      if (look->first == style) {
        looks_.splice(looks_.begin(), looks_, look);
        return look->second;
      }
    }
  }
  // Made outside the lock: other workers go on drawing meanwhile. Two that
  // make the same look at once make it twice, and one copy is kept.
  std::optional<WebcamBubble> made = WebcamBubble::make(style, *settings_);
  if (!made) return nullptr;
  auto bubble = std::make_shared<const WebcamBubble>(std::move(*made));
  std::lock_guard lock(mutex_);
  for (auto look = looks_.begin(); look != looks_.end(); ++look) {
    if (look->first == style) return look->second;
  }
  looks_.emplace_front(style, bubble);
  if (looks_.size() > keptLooks) looks_.pop_back();
  return bubble;
}

std::size_t WebcamBubbleCache::size() const {
  std::lock_guard lock(mutex_);
  return looks_.size();
}

}  // namespace brimlet
