#pragma once

// Colours of the desktop's palette for the roles our own widgets draw with,
// so that they follow the light and the dark theme. Qt's palette has no
// separator, secondary-text or signal colours; these derive them.

#include <QColor>
#include <QPalette>

namespace brimlet {

// Whether the palette is a dark theme: its window is darker than its text.
bool isDarkPalette(const QPalette& palette);

// Thin lines between and around controls: the text colour, faint.
QColor separatorColor(const QPalette& palette);
// Text and symbols of lesser weight: the text colour, half strong.
QColor secondaryTextColor(const QPalette& palette);
// The signal red of record buttons and symbols, a little lighter in the dark.
QColor systemRedColor(const QPalette& palette);
// The orange of a paused take.
QColor systemOrangeColor(const QPalette& palette);
// The colour of selection and of the primary action.
QColor accentColor(const QPalette& palette);
// The accent for text and symbols drawn on the window's background: made
// lighter (in the dark) or darker (in the light) until it reads with at least
// 4.5:1 contrast there, as a desktop's dark accent on a dark window does not.
QColor accentTextColor(const QPalette& palette);

// The card under the rows of a grouped form: the base colour in the light;
// in the dark a step lighter than the window, as dark desktops draw their
// boxed lists, so that the fields and check boxes on it (in the base colour,
// a dark theme's darkest) stand out of it instead of vanishing into it.
QColor groupedCardColor(const QPalette& palette);

// The contrast ratio of two opaque colours (1 to 21) by their relative
// luminance in sRGB.
double contrastRatio(const QColor& a, const QColor& b);

}  // namespace brimlet
