#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <utility>

#include "model/webcam_style.h"
#include "render/render_settings.h"
#include "render/webcam_bubble.h"

namespace brimlet {

// The bubbles of the webcam blocks that override part of the shared look,
// made when a frame first draws them. Blocks with the same look share one
// bubble, and only the few looks drawn last are kept, so that memory follows
// what is drawn, not how many blocks an edit holds (an edit.json may hold
// thousands). Thread-safe: compose workers ask for bubbles at once.
class WebcamBubbleCache {
 public:
  // Looks kept; a frame draws one, an export walks them in order.
  static constexpr std::size_t keptLooks = 4;

  explicit WebcamBubbleCache(std::shared_ptr<const RenderSettings> settings);

  // The bubble of `style`; null when the look is hidden. The bubble stays
  // valid while the caller holds it, whatever the cache drops.
  std::shared_ptr<const WebcamBubble> bubbleFor(const WebcamStyle& style) const;

  // The looks held now.
  std::size_t size() const;

 private:
  std::shared_ptr<const RenderSettings> settings_;
  // Guards looks_, most recently drawn first.
  mutable std::mutex mutex_;
  mutable std::list<std::pair<WebcamStyle, std::shared_ptr<const WebcamBubble>>> looks_;
};

}  // namespace brimlet
