#pragma once

// The colour changes of a take's look, as the inspector's colour pickers make them: each takes
// the look in effect, lets a rule write the picked colour into one of its fields, and stores it
// back by the look's own rule for absent defaults.

#include <functional>

#include "model/recording_edit.h"
#include "model/rgb_color.h"

namespace brimlet {

// The frame's fill becomes what `rule` builds from the edit and the colour; padding, corner
// radius and shadow stay. Stored as absent when it equals the default frame style.
void recolorFrame(
    RecordingEdit& edit,
    const std::function<FrameStyle::Fill(const RecordingEdit&, const RGBColor&)>& rule,
    const RGBColor& color);
// Stored with setCursorStyle (absent when it equals the default).
void recolorCursor(RecordingEdit& edit,
                   const std::function<void(CursorStyle&, const RGBColor&)>& rule,
                   const RGBColor& color);
// Always stored, also when it equals the default keystroke style.
void recolorKeys(RecordingEdit& edit,
                 const std::function<void(KeystrokeStyle&, const RGBColor&)>& rule,
                 const RGBColor& color);

}  // namespace brimlet
