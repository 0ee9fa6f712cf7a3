#pragma once

// The system colours the timeline's lanes and blocks are told apart by, in their light and dark
// variants, and the faint fills behind lanes; everything else comes from app/palette_colors.h.

#include <QColor>
#include <QPalette>

namespace brimlet {

QColor systemPurpleColor(const QPalette& palette);
QColor systemGreenColor(const QPalette& palette);
QColor systemBlueColor(const QPalette& palette);
QColor systemYellowColor(const QPalette& palette);
// The faintest fill of a control's background: the text colour, barely there.
QColor quaternaryFillColor(const QPalette& palette);

}  // namespace brimlet
