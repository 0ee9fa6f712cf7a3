#pragma once

#include <QString>

namespace brimlet {

class HoverHint;

// Gives `hint` a new text. While the bubble shows the hint's old text for its control under the
// pointer, the bubble shows the new text at once: a control whose press changes its own hint
// (Mute becoming Unmute, a look the take now wears) never goes on showing the old one.
void setHintText(HoverHint& hint, const QString& text);

}  // namespace brimlet
