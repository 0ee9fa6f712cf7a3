#include "editor-ui/inspector/value_labels.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace brimlet {

namespace {

// Far inside the range of long long, and of the doubles that hold whole numbers exactly.
constexpr double largestWhole = 1e15;

const QString notANumber = QStringLiteral("–");

}  // namespace

long long roundedWholeNumber(double value) {
  if (std::isnan(value)) return 0;
  return std::llround(std::clamp(value, -largestWhole, largestWhole));
}

QString percentText(double value) {
  if (!std::isfinite(value)) return notANumber + QStringLiteral("%");
  return QString::number(roundedWholeNumber(value * 100)) + QStringLiteral("%");
}

QString wholeNumberText(double value) {
  if (!std::isfinite(value)) return notANumber;
  return QString::number(roundedWholeNumber(value));
}

QString oneDecimalText(double value, const QString& suffix) {
  if (!std::isfinite(value)) return notANumber + suffix;
  return QLocale().toString(std::clamp(value, -largestWhole, largestWhole), 'f', 1) + suffix;
}

QString timesText(double value) { return oneDecimalText(value, QStringLiteral("×")); }

QString secondsText(double value) { return oneDecimalText(value, QStringLiteral(" s")); }

}  // namespace brimlet
