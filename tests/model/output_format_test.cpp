#include "model/output_format.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>

namespace brimlet {
namespace {

TEST(OutputFormat, RawValuesAndSuffixesInCaseOrder) {
  struct Row {
    OutputFormat format;
    const char* raw;
    const char* suffix;
    const char* displayName;
  };
  const Row rows[] = {
      {OutputFormat::wide, "16:9", "", "16:9"},
      {OutputFormat::tall, "9:16", " 9x16", "9:16"},
      {OutputFormat::square, "1:1", " 1x1", "1:1"},
      {OutputFormat::gif, "gif", "", "GIF"},
      {OutputFormat::appStoreMac, "appStoreMac", " App Store Mac", "App Store Mac"},
      {OutputFormat::appStoreIPhonePortrait, "appStoreIPhonePortrait", " App Store iPhone Portrait",
       "App Store iPhone Portrait"},
      {OutputFormat::appStoreIPhoneLandscape, "appStoreIPhoneLandscape",
       " App Store iPhone Landscape", "App Store iPhone Landscape"},
      {OutputFormat::appStoreIPadPortrait, "appStoreIPadPortrait", " App Store iPad Portrait",
       "App Store iPad Portrait"},
      {OutputFormat::appStoreIPadLandscape, "appStoreIPadLandscape", " App Store iPad Landscape",
       "App Store iPad Landscape"},
  };
  const std::vector<OutputFormat> all = allOutputFormats();
  ASSERT_EQ(all.size(), std::size(rows));
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Row& row = rows[i];
    EXPECT_EQ(all[i], row.format) << row.raw;
    EXPECT_EQ(rawValue(row.format), row.raw);
    EXPECT_EQ(outputFormatFromRaw(row.raw), row.format);
    EXPECT_EQ(fileNameSuffix(row.format), row.suffix);
    EXPECT_EQ(displayName(row.format), QString::fromUtf8(row.displayName));
    EXPECT_EQ(isAppStoreFormat(row.format), i >= 4) << row.raw;
    const std::string json = writeJson(toJsonValue(row.format), JsonStyle::compact);
    EXPECT_EQ(json, "\"" + std::string(row.raw) + "\"");
    EXPECT_EQ(decodeJson<OutputFormat>(json), row.format);
  }
}

TEST(OutputFormat, ParsingIsExact) {
  for (const char* raw : {"16x9", "GIF", " gif", "gif ", "", "4:3", "Wide", "wide"}) {
    EXPECT_FALSE(outputFormatFromRaw(raw)) << raw;
  }
}

TEST(OutputFormat, JsonRejectsUnknownFormats) {
  for (const char* json : {R"("4:3")", R"("GIF")", "9", "null", R"(["gif"])"}) {
    EXPECT_THROW(decodeJson<OutputFormat>(json), JsonDecodingError) << json;
  }
}

class ExportWarning : public ::testing::Test {
 protected:
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(ExportWarning, Table) {
  const QString gifText = "A GIF has no sound, and long ones get very large.";
  const auto appStore = [](const char* number) {
    return QString("App Store previews must be 15 to 30 seconds long. This one is ") + number +
           " seconds.";
  };
  struct Case {
    OutputFormat format;
    double duration;
    std::optional<QString> warning;
  };
  const Case cases[] = {
      {OutputFormat::gif, 2, gifText},
      {OutputFormat::gif, 20, gifText},
      {OutputFormat::square, 600, std::nullopt},
      {OutputFormat::wide, 0, std::nullopt},
      {OutputFormat::tall, std::nan(""), std::nullopt},
      {OutputFormat::appStoreMac, 14.99, std::nullopt},
      {OutputFormat::appStoreMac, 30.01, std::nullopt},
      {OutputFormat::appStoreIPadLandscape, 20, std::nullopt},
      {OutputFormat::appStoreMac, 14.96, appStore("15.0")},
      {OutputFormat::appStoreIPhonePortrait, 31, appStore("31.0")},
      {OutputFormat::appStoreIPadPortrait, 30.02, appStore("30.0")},
      {OutputFormat::appStoreIPhoneLandscape, 0, appStore("0.0")},
      {OutputFormat::appStoreMac, 1234.56, appStore("1,234.6")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exportWarning(c.format, c.duration), c.warning)
        << rawValue(c.format) << " " << c.duration;
  }
  EXPECT_TRUE(exportWarning(OutputFormat::appStoreMac, std::nan("")));
}

TEST_F(ExportWarning, NumberFollowsTheLocale) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(exportWarning(OutputFormat::appStoreMac, 31),
            "App Store previews must be 15 to 30 seconds long. This one is 31,0 seconds.");
}

}  // namespace
}  // namespace brimlet
