#pragma once

// The window in which the user chooses a display or a window to record.
// X11 has no picker of the system's, so the application shows one of its
// own; the picker's logic (SourcePicker) talks to it through this.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen/content_filter.h"
#include "platform/shareable_content.h"

namespace brimlet {

struct SourcePickerOutcome {
  enum class Kind { picked, cancelled, failed };

  Kind kind = Kind::cancelled;
  // picked: the chosen display or window, and what the picker listed (the
  // names and titles the choice is shown under come from it).
  platform::ContentFilter filter;
  platform::ShareableContent content;
  // failed: why the picker could not open, for the user.
  std::string error;
  // picked: the name shown where the listing names the choice not at all
  // (a portal's pick); none keeps the picker's own rule.
  std::optional<std::string> fallbackTitle;
};

// Main thread only.
class SourcePickerPresenter {
 public:
  virtual ~SourcePickerPresenter() = default;
  // Shows the picker without the windows in `excludedWindows`, and calls
  // `done` exactly once when it closes, on the main thread, possibly before
  // present() returns (a failure to open).
  virtual void present(const std::vector<std::uint32_t>& excludedWindows,
                       std::function<void(SourcePickerOutcome)> done) = 0;
  // Brings the picker being shown to the front.
  virtual void raise() = 0;
};

}  // namespace brimlet
