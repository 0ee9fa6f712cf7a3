#include <gtest/gtest.h>

#include "editor-ui/editor_footer.h"
#include "editor-ui/export_sheet.h"
#include "editor-ui/timecode.h"

namespace brimlet {
namespace {

TEST(EditorTexts, TimecodeHasTenthsRoundedDownAndNoHours) {
  const std::pair<double, const char*> rows[] = {
      {0, "0:00.0"},     {0.99, "0:00.9"}, {75.37, "1:15.3"},
      {3600, "60:00.0"}, {10.0, "0:10.0"}, {59.96, "0:59.9"},
  };
  for (const auto& [seconds, text] : rows) EXPECT_EQ(formatTimecode(seconds), text) << seconds;
}

TEST(EditorTexts, RecordingNameDropsTheFolderExtensionOnly) {
  EXPECT_EQ(recordingName("/videos/Demo Take.brimlet"), "Demo Take");
  EXPECT_EQ(recordingName("/videos/Demo Take.brimlet/"), "Demo Take");
  EXPECT_EQ(recordingName("/videos/notes.v2"), "notes.v2");
}

TEST(EditorTexts, ExportFacts) {
  const RenderSettings appStore = RenderSettings::forFormat(OutputFormat::appStoreMac, true);
  EXPECT_EQ(ExportSheet::sizeEstimate(appStore, OutputFormat::appStoreMac, 20), "MP4, about 28 MB");
  const RenderSettings gif = RenderSettings::forFormat(OutputFormat::gif, true);
  EXPECT_EQ(ExportSheet::sizeEstimate(gif, OutputFormat::gif, 4), "GIF, about 3 MB");
  const RenderSettings wide = RenderSettings::forFormat(OutputFormat::wide, true);
  EXPECT_EQ(ExportSheet::sizeEstimate(wide, OutputFormat::wide, 0), "MP4, about 0 MB");
  EXPECT_EQ(ExportSheet::sizeText(wide), "1920 × 1080, 60 fps");
  EXPECT_EQ(ExportSheet::sizeText(gif), "800 × 450, 20 fps");

  EXPECT_EQ(ExportSheet::lengthText(10, 10), "0:10.0");
  EXPECT_EQ(ExportSheet::lengthText(10, 9.96), "0:09.9");
  EXPECT_EQ(ExportSheet::lengthText(10, 9.9), "0:09.9 (trimmed)");
  EXPECT_EQ(ExportSheet::lengthText(0, 0), "0:00.0");
}

}  // namespace
}  // namespace brimlet
