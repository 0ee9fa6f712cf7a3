#include "editor/look_recolor.h"

namespace brimlet {

void recolorFrame(
    RecordingEdit& edit,
    const std::function<FrameStyle::Fill(const RecordingEdit&, const RGBColor&)>& rule,
    const RGBColor& color) {
  FrameStyle frame = edit.frame.value_or(FrameStyle());
  frame.fill = rule(edit, color);
  edit.frame = frame == FrameStyle() ? std::nullopt : std::optional<FrameStyle>(frame);
}

void recolorCursor(RecordingEdit& edit,
                   const std::function<void(CursorStyle&, const RGBColor&)>& rule,
                   const RGBColor& color) {
  CursorStyle cursor = edit.cursor.value_or(CursorStyle());
  rule(cursor, color);
  edit.setCursorStyle(cursor);
}

void recolorKeys(RecordingEdit& edit,
                 const std::function<void(KeystrokeStyle&, const RGBColor&)>& rule,
                 const RGBColor& color) {
  KeystrokeStyle keys = edit.keys.value_or(KeystrokeStyle());
  rule(keys, color);
  edit.keys = keys;
}

}  // namespace brimlet
