#include "library/library_item_texts.h"

#include <QStringList>
#include <chrono>
#include <cmath>

#include "ui/abbreviated_path.h"

namespace brimlet {

namespace {

QString countText(long long count, const char* one, const char* many) {
  if (count == 1) return QString::fromLatin1(one);
  return QString::number(count) + QLatin1Char(' ') + QString::fromLatin1(many);
}

}  // namespace

QString libraryDurationText(double seconds) {
  const double rounded = std::isfinite(seconds) && seconds > 0 ? std::round(seconds) : 0.0;
  const auto total = static_cast<long long>(rounded);
  return QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
}

QString relativeTimeText(Date date, Date now) {
  using namespace std::chrono;
  if (date > now + seconds(1)) return QStringLiteral("in the future");
  const long long secs = duration_cast<seconds>(now - date).count();
  if (secs < 60) return QStringLiteral("now");
  const long long minutes = secs / 60;
  if (minutes < 60) return countText(minutes, "1 minute ago", "minutes ago");
  const long long hours = minutes / 60;
  if (hours < 24) return countText(hours, "1 hour ago", "hours ago");
  const long long days = hours / 24;
  if (days == 1) return QStringLiteral("yesterday");
  if (days < 7) return countText(days, "", "days ago");
  if (days < 30) return countText(days / 7, "last week", "weeks ago");
  if (days < 365) return countText(days / 30, "last month", "months ago");
  return countText(days / 365, "last year", "years ago");
}

QString recentRowSubtitle(const RecentRecording& recording, Date now) {
  QStringList parts;
  if (recording.duration) parts << libraryDurationText(*recording.duration);
  parts << relativeTimeText(recording.createdAt, now);
  parts << abbreviatedPath(standardizedPath(recording.folder).parent_path());
  return parts.join(QStringLiteral(" \u00B7 "));
}

}  // namespace brimlet
