#include "platform/wayland/wayland_shareable_content.h"

#include "platform/wayland/screen_cast.h"

namespace brimlet::platform::wayland {
namespace {

void add(ShareableContent& content, const ScreenCast& cast) {
  const ContentFilter filter = cast.filter();
  if (filter.style == ContentFilter::Style::window) {
    content.windows.push_back({filter.windowID, std::nullopt, std::nullopt, cast.frame()});
  } else {
    content.displays.push_back({filter.displayID, std::nullopt, cast.frame()});
  }
}

}  // namespace

std::optional<ShareableContent> shareableContent() {
  std::vector<std::shared_ptr<ScreenCast>> casts = ScreenCasts::shared().openCasts();
  if (casts.empty() && !ScreenCastPortal::isAvailableFromWorker()) return std::nullopt;
  ShareableContent content;
  for (const std::shared_ptr<ScreenCast>& cast : casts) add(content, *cast);
  return content;
}

std::optional<PickedCast> pickCastSource() {
  std::shared_ptr<ScreenCast> cast = ScreenCasts::shared().pick(monitorSource | windowSource);
  if (!cast) return std::nullopt;
  PickedCast picked;
  picked.filter = cast->filter();
  add(picked.content, *cast);
  return picked;
}

}  // namespace brimlet::platform::wayland
