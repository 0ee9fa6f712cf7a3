#pragma once

// The pointer's picture as the desktop shows it now. Recordings keep each
// distinct cursor once, with its hot spot, to draw the pointer again when a
// take is rendered (screen grabs leave it out).

#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>

namespace brimlet::platform {

struct CursorImage {
  // Straight (not premultiplied) RGBA, one pixel per point.
  QImage image;
  int hotSpotX = 0;
  int hotSpotY = 0;
  // Changes whenever the desktop shows another cursor; equal serials mean
  // the same picture, so a caller may skip looking at the pixels.
  std::uint32_t serial = 0;
};

// Used on the thread that made it.
class CursorSource {
 public:
  virtual ~CursorSource() = default;
  // The cursor shown now; none when it cannot be read.
  virtual std::optional<CursorImage> currentCursor() = 0;
};

// The source of this desktop (X11: XFixes; Wayland: the cursor metadata of
// the running screen cast); none without a display server that tells its
// cursor.
std::unique_ptr<CursorSource> makeDesktopCursorSource();

}  // namespace brimlet::platform
