#pragma once

// What may be recorded on Wayland. A client cannot list the desktop's
// displays and windows there: the portal's own dialog picks one, and the
// listing holds what the casts of this process share.

#include <optional>

#include "platform/screen/content_filter.h"
#include "platform/shareable_content.h"

namespace brimlet::platform::wayland {

// The sources shared now; none when no ScreenCast portal answers.
std::optional<ShareableContent> shareableContent();

struct PickedCast {
  ContentFilter filter;
  // Holds the picked source, named as far as the portal names it.
  ShareableContent content;
};

// Asks the desktop's dialog for one display or window. Blocks until the user
// chose (run it off the main thread); none when the user cancelled. Throws
// CaptureError.
std::optional<PickedCast> pickCastSource();

}  // namespace brimlet::platform::wayland
