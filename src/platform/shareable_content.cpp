#include "platform/shareable_content.h"

#include "platform/desktop_session.h"
#include "platform/wayland/wayland_shareable_content.h"
#include "platform/x11/x11_shareable_content.h"

namespace brimlet::platform {

std::optional<ShareableContent> shareableContent(
    const std::vector<std::uint32_t>& excludedWindows) {
  // The portal lists only what this process shares, never its own windows.
  if (isWaylandSession()) return wayland::shareableContent();
  return x11::shareableContent(excludedWindows);
}

std::vector<QImage> thumbnails(const ShareableContent& content, QSize bound) {
  // Wayland clients cannot look at other windows; the portal's dialog shows
  // its own pictures.
  if (isWaylandSession()) {
    return std::vector<QImage>(content.displays.size() + content.windows.size());
  }
  return x11::thumbnails(content, bound);
}

}  // namespace brimlet::platform
