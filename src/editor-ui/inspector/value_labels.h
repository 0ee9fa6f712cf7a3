#pragma once

// The value texts of the inspector's slider rows. Whole numbers round half away from zero;
// decimals have exactly one fraction digit in the user's current locale (the default QLocale).
// A value that is not finite reads "–", and one too large for a whole number is held at the
// largest one, so a hand-edited edit.json never reaches an undefined conversion.

#include <QString>

namespace brimlet {

// 0.45 gives "45%".
QString percentText(double value);
// 13.5 gives "14".
QString wholeNumberText(double value);
// 2 with "×" gives "2.0×".
QString oneDecimalText(double value, const QString& suffix);
// 1.8 gives "1.8×".
QString timesText(double value);
// 1.5 gives "1.5 s".
QString secondsText(double value);

// Rounds half away from zero, holding values beyond ±1e15 (and infinities) at that bound and
// giving 0 for NaN.
long long roundedWholeNumber(double value);

}  // namespace brimlet
