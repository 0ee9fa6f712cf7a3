#pragma once

// The displays (RandR monitors) and top-level client windows of the X
// server, as shareable_content.h describes them.

#include "platform/shareable_content.h"

namespace brimlet::platform::x11 {

std::optional<ShareableContent> shareableContent(const std::vector<std::uint32_t>& excludedWindows);
std::vector<QImage> thumbnails(const ShareableContent& content, QSize bound);

}  // namespace brimlet::platform::x11
