#pragma once

// The one-line summaries of the inspector's section headers, each computed from the editor
// model as it stands.

#include <QString>

#include "model/cursor_style.h"
#include "model/keystroke_style.h"
#include "model/output_format.h"

namespace brimlet {

class PreviewModel;
class LookPresetStore;

// The name a keystroke position shows: "Top Left", ..., "Centre", ..., "Bottom Right".
QString positionName(KeystrokeStyle::Position position);

// The name a pointer kind shows: "Recorded", "Arrow", "Windows", "Circle".
QString cursorKindName(CursorStyle::Kind kind);

// The first saved look that matches the edit, else "Custom".
QString presetsSummary(const PreviewModel& model, const LookPresetStore& presets);
// The display name of the format in effect.
QString formatSummary(const PreviewModel& model);
// The name of the fill in effect ("Indigo" for an edit without a frame style).
QString backgroundSummary(const PreviewModel& model);
// "Off" without a fill, else padding, corners and shadow: "7% · 14 · 45%".
QString frameSummary(const PreviewModel& model);
// The selected zoom's range ("0:01.2 to 0:03.5"), else the number of zooms and the amount
// ("4 · 2.0×").
QString zoomSummary(const PreviewModel& model);
// "None", else the number of speed blocks and the output length ("2 · 0:45.3").
QString speedSummary(const PreviewModel& model);
// "Hidden", else the pointer kind and its size ("Recorded · 1.8×").
QString cursorSummary(const PreviewModel& model);
// "Hidden", else the shared bubble's shape ("Circle", "Squircle", "Square").
QString webcamSummary(const PreviewModel& model);
// "No keys" for a take without key presses, "Off" without a shown overlay, else its position.
QString keysSummary(const PreviewModel& model);

}  // namespace brimlet
