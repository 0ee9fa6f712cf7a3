#pragma once

#include <string>

#include "model/recording_meta.h"
#include "platform/screen/content_filter.h"

namespace brimlet {

// The source chosen in the picker: the filter every capture stream of the
// take uses, what goes into meta.json, and the name shown for the choice
// ("Editor: Plan" for a window, the monitor's name for a display).
struct PickedSource {
  platform::ContentFilter filter;
  RecordingMeta::Source source;
  std::string title;

  bool operator==(const PickedSource&) const = default;
};

}  // namespace brimlet
