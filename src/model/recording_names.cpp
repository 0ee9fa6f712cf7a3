#include "model/recording_names.h"

#include <QString>
#include <QTextBoundaryFinder>
#include <array>
#include <charconv>
#include <ctime>

namespace brimlet {

namespace {

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

// Digits are written by hand so that no locale can change them.
void appendNumber(std::string& out, long long value, std::size_t minimumDigits) {
  std::array<char, 24> buffer{};
  const bool negative = value < 0;
  const auto result = std::to_chars(
      buffer.data(), buffer.data() + buffer.size(),
      negative ? -static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value));
  const std::size_t digits = static_cast<std::size_t>(result.ptr - buffer.data());
  if (negative) out.push_back('-');
  if (digits < minimumDigits) out.append(minimumDigits - digits, '0');
  out.append(buffer.data(), digits);
}

constexpr std::array<const char*, 12> monthNames{"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
constexpr std::array<const char*, 7> weekdayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

// A name in the widths of the pattern letters: 1-3 abbreviated, 4 full,
// 5 narrow, 6 short (weekdays only).
void appendName(std::string& out, std::string_view name, std::size_t count) {
  if (count == 4) {
    out += name;
  } else if (count == 5) {
    out += name.substr(0, 1);
  } else if (count == 6) {
    out += name.substr(0, 2);
  } else {
    out += name.substr(0, 3);
  }
}

struct Moment {
  std::tm local{};
  long long nanoseconds = 0;  // within the second, 0 or more
};

Moment localMoment(Date date) {
  using namespace std::chrono;
  // Split in integers: going back from the floored second to the clock's
  // own unit would overflow at the earliest dates a Date can hold.
  const long long ticks = duration_cast<nanoseconds>(date.time_since_epoch()).count();
  long long wholeSeconds = ticks / 1'000'000'000;
  long long rest = ticks % 1'000'000'000;
  if (rest < 0) {
    rest += 1'000'000'000;
    wholeSeconds -= 1;
  }
  Moment moment;
  moment.nanoseconds = rest;
  const std::time_t time = static_cast<std::time_t>(wholeSeconds);
  // The zone may have changed since the last call (TZ, /etc/localtime).
  tzset();
  if (localtime_r(&time, &moment.local) == nullptr && gmtime_r(&time, &moment.local) == nullptr) {
    moment.local = std::tm{};
  }
  return moment;
}

void appendOffset(std::string& out, long offsetSeconds, bool extended) {
  if (extended && offsetSeconds == 0) {
    out.push_back('Z');
    return;
  }
  out.push_back(offsetSeconds < 0 ? '-' : '+');
  const long minutes = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60;
  appendNumber(out, minutes / 60, 2);
  if (extended) out.push_back(':');
  appendNumber(out, minutes % 60, 2);
}

void appendField(std::string& out, char letter, std::size_t count, const Moment& moment) {
  const std::tm& tm = moment.local;
  const long long year = tm.tm_year + 1900LL;
  switch (letter) {
    case 'G': {
      const bool common = year > 0;
      out += count == 4   ? (common ? "Anno Domini" : "Before Christ")
             : count == 5 ? (common ? "A" : "B")
                          : (common ? "AD" : "BC");
      break;
    }
    case 'y': {
      const long long yearOfEra = year > 0 ? year : 1 - year;
      if (count == 2) {
        appendNumber(out, yearOfEra % 100, 2);
      } else {
        appendNumber(out, yearOfEra, count);
      }
      break;
    }
    case 'u':
      appendNumber(out, year, count);
      break;
    case 'M':
    case 'L':
      if (count <= 2) {
        appendNumber(out, tm.tm_mon + 1, count);
      } else {
        appendName(out, monthNames[static_cast<std::size_t>(tm.tm_mon) % 12], count);
      }
      break;
    case 'd':
      appendNumber(out, tm.tm_mday, count);
      break;
    case 'D':
      appendNumber(out, tm.tm_yday + 1, count);
      break;
    case 'E':
      appendName(out, weekdayNames[static_cast<std::size_t>(tm.tm_wday) % 7], count);
      break;
    case 'a':
      out += tm.tm_hour < 12 ? "AM" : "PM";
      break;
    case 'h':
      appendNumber(out, tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12, count);
      break;
    case 'H':
      appendNumber(out, tm.tm_hour, count);
      break;
    case 'k':
      appendNumber(out, tm.tm_hour == 0 ? 24 : tm.tm_hour, count);
      break;
    case 'K':
      appendNumber(out, tm.tm_hour % 12, count);
      break;
    case 'm':
      appendNumber(out, tm.tm_min, count);
      break;
    case 's':
      appendNumber(out, tm.tm_sec, count);
      break;
    case 'S': {
      // Fractions are cut, not rounded; digits past nanoseconds are zeros.
      std::string digits;
      appendNumber(digits, moment.nanoseconds, 9);
      digits.resize(count, '0');
      out += digits;
      break;
    }
    case 'Z':
      appendOffset(out, tm.tm_gmtoff, count == 5);
      break;
    default:
      out.append(count, letter);
  }
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Line breaks (U+000A to U+000D, U+0085, U+2028, U+2029) each become a space.
bool isLineBreak(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// U+0009 and the space separators.
bool isWhiteSpace(QChar c) {
  const char16_t u = c.unicode();
  return u == 0x09 || u == 0x20 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) ||
         u == 0x202F || u == 0x205F || u == 0x3000;
}

void trimWhiteSpace(QString& text) {
  qsizetype end = text.size();
  while (end > 0 && isWhiteSpace(text[end - 1])) --end;
  qsizetype start = 0;
  while (start < end && isWhiteSpace(text[start])) ++start;
  text = text.mid(start, end - start);
}

// Where the last `count` user-perceived characters begin; -1 when the text
// has fewer.
qsizetype startOfLastCharacters(const QString& text, int count) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.toEnd();
  qsizetype position = text.size();
  for (int i = 0; i < count; ++i) {
    position = finder.toPreviousBoundary();
    if (position < 0) return -1;
  }
  return position;
}

qsizetype endOfFirstCharacter(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  return finder.toNextBoundary();
}

std::size_t utf8Length(QStringView text) {
  std::size_t bytes = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // A surrogate pair is four bytes, two for each half.
    bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;
  }
  return bytes;
}

// Removes whole characters from the end until the text is under `limit` bytes.
void cutBelow(QString& text, std::size_t limit) {
  std::size_t bytes = utf8Length(text);
  if (bytes < limit) return;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.toEnd();
  qsizetype end = text.size();
  while (bytes >= limit && end > 0) {
    const qsizetype start = finder.toPreviousBoundary();
    if (start < 0) break;
    bytes -= utf8Length(QStringView(text).mid(start, end - start));
    end = start;
  }
  text.truncate(end);
}

}  // namespace

std::string fillNameTemplate(std::string_view nameTemplate, Date date) {
  std::string out(nameTemplate);
  replaceAll(out, "{date}", formatDate("yyyy-MM-dd", date));
  replaceAll(out, "{time}", formatDate("HH.mm.ss", date));
  return out;
}

std::string formatDate(std::string_view pattern, Date date) {
  const Moment moment = localMoment(date);
  std::string out;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\'') {
      if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
        out.push_back('\'');
        i += 2;
        continue;
      }
      // Quoted text up to the closing quote, with '' for a quote inside.
      ++i;
      while (i < pattern.size()) {
        if (pattern[i] == '\'') {
          if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
            out.push_back('\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out.push_back(pattern[i++]);
      }
    } else if (isAsciiLetter(c)) {
      std::size_t count = 1;
      while (i + count < pattern.size() && pattern[i + count] == c) ++count;
      appendField(out, c, count, moment);
      i += count;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

std::string sanitizeRecordingName(std::string_view name, std::string_view fallback) {
  QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  text.replace(QChar('/'), QChar('-'));
  text.replace(QChar(':'), QChar('-'));
  // A NUL would end the path given to the file system early.
  text.replace(QChar(u'\0'), QChar('-'));
  for (QChar& c : text) {
    if (isLineBreak(c)) c = QChar(' ');
  }
  static const QString extension = QStringLiteral(".brimlet");
  if (const qsizetype start = startOfLastCharacters(text, 8);
      start >= 0 && text.mid(start).toLower() == extension) {
    text.truncate(start);
  }
  trimWhiteSpace(text);
  while (!text.isEmpty() && endOfFirstCharacter(text) == 1 && text[0] == QChar('.')) {
    text.remove(0, 1);
  }
  trimWhiteSpace(text);
  cutBelow(text, 231);
  if (text.isEmpty()) return std::string(fallback);
  return text.toStdString();
}

}  // namespace brimlet
