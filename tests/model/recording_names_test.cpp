#include "model/recording_names.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace brimlet {
namespace {

// Sets the process's time zone for one test and restores it afterwards.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

Date date(const char* iso) { return *parseIsoDate(iso); }

TEST(FormatDate, PatternFields) {
  TimeZone utc("UTC");
  const Date morning = date("2025-03-14T09:26:53Z") + std::chrono::milliseconds(120);
  const Date night = date("2025-01-05T00:05:07Z");
  struct Case {
    const char* pattern;
    Date date;
    const char* expected;
  };
  const Case cases[] = {
      {"yyyy-MM-dd", morning, "2025-03-14"},
      {"HH.mm.ss", morning, "09.26.53"},
      {"yy y M d H m s", night, "25 2025 1 5 0 5 7"},
      {"MMM MMMM MMMMM LLL", morning, "Mar March M Mar"},
      {"EEE EEEE EEEEE EEEEEE", morning, "Fri Friday F Fr"},
      {"h:mm a", morning, "9:26 AM"},
      {"hh:mm a|kk|KK", night, "12:05 AM|24|00"},
      {"S SSS SSSSSS", morning, "1 120 120000"},
      {"D DDD", morning, "73 073"},
      {"G GGGG", morning, "AD Anno Domini"},
      {"Z ZZZZZ", morning, "+0000 Z"},
      {"'Take' HH 'o''clock' ''", morning, "Take 09 o'clock '"},
      {"'{date}'/-_ é", morning, "{date}/-_ é"},
      // The earliest date a Date holds (a recording without a creation date).
      {"yyyy-MM-dd HH.mm.ss", Date::min(), "1677-09-21 00.12.43"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatDate(c.pattern, c.date), c.expected) << c.pattern;
}

TEST(FormatDate, UsesTheCurrentTimeZone) {
  const Date at = date("2025-03-14T09:26:53Z");
  {
    TimeZone india("Asia/Kolkata");
    EXPECT_EQ(formatDate("yyyy-MM-dd HH.mm.ss Z", at), "2025-03-14 14.56.53 +0530");
  }
  {
    TimeZone posix("XST+11");
    EXPECT_EQ(formatDate("yyyy-MM-dd HH.mm.ss ZZZZZ", at), "2025-03-13 22.26.53 -11:00");
  }
}

TEST(FormatDate, AsciiDigitsUnderAnyLocale) {
  TimeZone utc("UTC");
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
  const std::string savedC = std::setlocale(LC_ALL, nullptr);
  for (const char* name : {"ar_EG.UTF-8", "hi_IN.UTF-8", "fa_IR.UTF-8", "C.UTF-8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) break;
  }
  // The user's locale really writes other digits.
  EXPECT_NE(QLocale().toString(2025), QStringLiteral("2025"));
  EXPECT_EQ(formatDate("yyyy-MM-dd HH.mm.ss EEE MMM a", date("2025-03-14T21:26:53Z")),
            "2025-03-14 21.26.53 Fri Mar PM");
  std::setlocale(LC_ALL, savedC.c_str());
  QLocale::setDefault(saved);
}

TEST(FillNameTemplate, ReplacesExactPlaceholders) {
  TimeZone utc("UTC");
  const Date at = date("2025-03-14T09:26:53Z");
  struct Case {
    const char* nameTemplate;
    const char* expected;
  };
  const Case cases[] = {
      {"Brimlet {date} {time}", "Brimlet 2025-03-14 09.26.53"},
      {"Take {date}", "Take 2025-03-14"},
      {"{time}{time}", "09.26.5309.26.53"},
      {"{Date} {TIME} {date", "{Date} {TIME} {date"},
      {"{{date}}", "{2025-03-14}"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fillNameTemplate(c.nameTemplate, at), c.expected) << c.nameTemplate;
  }
  EXPECT_EQ(fillNameTemplate(builtInNameTemplate, at), "Brimlet 2025-03-14 09.26.53");
}

TEST(SanitizeRecordingName, CleaningSteps) {
  struct Case {
    std::string name;
    const char* expected;
  };
  const Case cases[] = {
      {"Demo: part 1/2", "Demo- part 1-2"},
      {"My take.BRIMLET", "My take"},
      {"My take.brimlet ", "My take.brimlet"},
      {"Twice.brimlet.Brimlet", "Twice.brimlet"},
      {".brimlet", "FALLBACK"},
      {"..notes", "notes"},
      {"...", "FALLBACK"},
      {". . .", ". ."},
      {"  .hidden  ", "hidden"},
      {"", "FALLBACK"},
      {" \t\u00a0\u3000\u2009", "FALLBACK"},
      {"\u202fName\u205f\u1680", "Name"},
      {"Line one\nline two", "Line one line two"},
      {"a\r\nb", "a  b"},
      {"a\u0085b\u2028c\u2029d\vE\fF", "a b c d E F"},
      {"\nName\n", "Name"},
      {std::string("a\0b", 3), "a-b"},
      // A dot carrying an accent is another character.
      {".\u0301x", ".\u0301x"},
      {"Caf\u00e9 \xF0\x9F\x8E\xAC", "Caf\u00e9 \xF0\x9F\x8E\xAC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sanitizeRecordingName(c.name, "FALLBACK"), c.expected) << c.name;
  }
  // The fallback is not cleaned.
  EXPECT_EQ(sanitizeRecordingName("..", " a/b: "), " a/b: ");
}

std::string repeat(std::string_view text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

TEST(SanitizeRecordingName, CutsWholeCharactersBelow231Bytes) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // 4 bytes
  const std::string family =
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // 18 bytes
  struct Case {
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {repeat("\u00e9", 300), repeat("\u00e9", 115)},
      {repeat("a", 229) + emoji, repeat("a", 229)},
      {repeat("a", 230), repeat("a", 230)},
      {repeat("a", 231), repeat("a", 230)},
      // e + combining acute is one character of three bytes.
      {repeat("a", 228) + "e\u0301", repeat("a", 228)},
      {repeat("a", 220) + family, repeat("a", 220)},
      {repeat("a", 212) + family, repeat("a", 212) + family},
      // Nothing is trimmed after the cut.
      {repeat("a", 228) + " " + emoji, repeat("a", 228) + " "},
  };
  for (const Case& c : cases) {
    const std::string result = sanitizeRecordingName(c.name, "FALLBACK");
    EXPECT_EQ(result, c.expected) << c.name.size() << " bytes in, " << result.size() << " out";
    EXPECT_LE(result.size(), 230u);
  }
}

}  // namespace
}  // namespace brimlet
