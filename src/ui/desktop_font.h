#pragma once

// Text and the room it needs, from the desktop's font. The sizes of the
// window descriptions are for a 13 pt system font; here a size of `points`
// is that share of the desktop's font, so that every text follows the size
// the person chose. Main thread (reads the application's font).

#include <QFont>

namespace brimlet {

// The desktop's font at the size `points` stands for beside a 13 pt system
// font, of the given weight.
QFont desktopFont(double points, QFont::Weight weight = QFont::Normal);
// `base` (a widget's font, its family and weight kept) at that size.
QFont desktopFont(const QFont& base, double points);

// How much wider than described text-bearing rooms must be: the desktop
// font's height against that of a 13 pixel font, never below 1.
double textScale();
// A described width or height of a room that holds text, grown with the
// desktop's font.
int textRoom(int pixels);

// The whole pixels a line of `text` in `font` takes: its exact width rounded
// up. QFontMetrics::horizontalAdvance rounds to the nearest pixel, and a
// room of that width may cut the text it was measured for.
int textWidth(const QFont& font, const QString& text);

}  // namespace brimlet
