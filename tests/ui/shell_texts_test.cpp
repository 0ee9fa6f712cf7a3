#include <gtest/gtest.h>
#include <limits>

#include "ui/abbreviated_path.h"
#include "ui/elapsed_time.h"

namespace brimlet {
namespace {

TEST(FormatElapsedTime, MinutesBelowAnHourThenUnboundedHours) {
  struct Case {
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, "0:00"},
      {59.9, "0:59"},
      {61, "1:01"},
      {3599, "59:59"},
      {3599.99, "59:59"},
      {3600, "1:00:00"},
      {3723, "1:02:03"},
      {3725, "1:02:05"},
      {360000, "100:00:00"},
      {-0.5, "0:00"},
      {-3600, "0:00"},
      {1e9, "277777:46:40"},
      {std::numeric_limits<double>::quiet_NaN(), "0:00"},
      {std::numeric_limits<double>::infinity(), "0:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatElapsedTime(c.seconds), c.text) << c.seconds;
}

TEST(AbbreviatedPath, WritesTheHomeFolderAsTilde) {
  struct Case {
    const char* path;
    const char* home;
    const char* shown;
  };
  const Case cases[] = {
      {"/home/ann", "/home/ann", "~"},
      {"/home/ann/", "/home/ann", "~"},
      {"/home/ann/Videos", "/home/ann", "~/Videos"},
      {"/home/ann/Videos/Brimlet", "/home/ann/", "~/Videos/Brimlet"},
      {"/home/anna/x", "/home/ann", "/home/anna/x"},
      {"/srv/takes", "/home/ann", "/srv/takes"},
      {"/home/ann/./Videos/../Desktop", "/home/ann", "~/Desktop"},
      {"/home/bob/../ann/Videos", "/home/ann", "~/Videos"},
      {"/home/ann/Vidéos", "/home/ann", "~/Vidéos"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(abbreviatedPath(c.path, c.home), QString::fromUtf8(c.shown)) << c.path;
  }
}

}  // namespace
}  // namespace brimlet
