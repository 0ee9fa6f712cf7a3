#pragma once

// What the user may record: the desktop's displays and the top-level
// windows of applications. Any thread; each call asks the display server
// afresh and blocks for its round trips.

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brimlet::platform {

struct ShareableDisplay {
  std::uint32_t displayID = 0;
  // The name the desktop gives the display; none when it gives none.
  std::optional<std::string> name;
  // In global screen points from the desktop's top left.
  QRect frame;

  bool operator==(const ShareableDisplay&) const = default;
};

struct ShareableWindow {
  std::uint32_t windowID = 0;
  // As the window gives it; none when it gives none (it may be empty).
  std::optional<std::string> title;
  // The name of the application that owns the window, when known.
  std::optional<std::string> appName;
  QRect frame;

  bool operator==(const ShareableWindow&) const = default;
};

struct ShareableContent {
  std::vector<ShareableDisplay> displays;  // the primary display first
  std::vector<ShareableWindow> windows;    // front to back where known
};

// The displays and the windows of other processes, leaving out every window
// of this process and those in `excludedWindows`; none when no display
// server answers. Blocks for round trips to the display server, and on
// Wayland for the portal's answer, which comes through the main thread:
// call it on a worker thread, never on the main one.
std::optional<ShareableContent> shareableContent(
    const std::vector<std::uint32_t>& excludedWindows = {});

// Pictures of the displays and then the windows of `content` as they are
// now, each scaled to fit `bound` (aspect kept); a null image for one that
// cannot be taken (a window that is gone or not on screen).
std::vector<QImage> thumbnails(const ShareableContent& content, QSize bound);

}  // namespace brimlet::platform
