#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <system_error>

#include "export/export_target.h"
#include "export/output_frames.h"
#include "export/still_frames.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

SpeedSpan speed(double start, double end, double rate) {
  SpeedSpan span;
  span.start = start;
  span.end = end;
  span.speed = rate;
  return span;
}

TEST(OutputFrames, CountsCeilOfRateTimesOutputLengthAndNeverZero) {
  struct Case {
    std::vector<SpeedSpan> spans;
    TrimRange kept;
    double fps;
    std::int64_t count;
  };
  const std::vector<Case> cases{
      {{}, {0, 10}, 60, 600},
      {{}, {0, 10.01}, 60, 601},
      {{}, {2, 4.5}, 20, 50},
      // A 2 s span at 4× takes 1.5 s off the output.
      {{speed(3, 5, 4)}, {0, 10}, 30, 255},
      {{speed(0, 9.99, 0)}, {0, 10}, 60, 1},
      {{speed(0, 10, 0)}, {0, 10}, 60, 1},
  };
  for (const Case& c : cases) {
    const TimeMap map(c.spans, 20);
    EXPECT_EQ(Exporter::OutputFrames::frameCount(map, c.kept, c.fps), c.count)
        << c.kept.start << "..." << c.kept.end << " at " << c.fps;
  }
}

TEST(OutputFrames, MapsFramesThroughCutsAndSpeedUps) {
  // A cut 1..2 and a 4× stretch 3..5, kept range from 0.5.
  const TimeMap map({speed(1, 2, 0), speed(3, 5, 4)}, 10);
  const double outputStart = map.outputTime(0.5);
  const double fps = 10;
  const auto source = [&](std::int64_t i) {
    return Exporter::OutputFrames::sourceTime(map, outputStart, fps, i);
  };
  EXPECT_DOUBLE_EQ(source(0), 0.5);
  EXPECT_DOUBLE_EQ(source(4), 0.9);
  // Output 1.0 is the cut's position: the first moment after it.
  EXPECT_DOUBLE_EQ(source(5), 2.0);
  EXPECT_DOUBLE_EQ(source(15), 3.0);
  // Inside the 4× stretch frames lie 4 / fps apart.
  EXPECT_NEAR(source(16) - source(15), 0.4, 1e-12);
  EXPECT_NEAR(source(19), 4.6, 1e-12);
  EXPECT_NEAR(source(20), 5.0, 1e-12);
  EXPECT_NEAR(source(21), 5.1, 1e-12);
}

TEST(OutputFrames, FirstFrameAfterACutAtTheKeptStart) {
  const TimeMap map({speed(0, 1.5, 0)}, 10);
  const double outputStart = map.outputTime(0);
  EXPECT_DOUBLE_EQ(Exporter::OutputFrames::sourceTime(map, outputStart, 60, 0), 1.5);
}

TEST(StillFrames, NamesInTheCLocaleFromTheExactValue) {
  EXPECT_EQ(stillFrameName(1.5), "frame-1.50.png");
  EXPECT_EQ(stillFrameName(2.675), "frame-2.67.png");
  EXPECT_EQ(stillFrameName(0), "frame-0.00.png");
  EXPECT_EQ(stillFrameName(123.456), "frame-123.46.png");
  std::locale::global(std::locale("C.UTF-8"));
  EXPECT_EQ(stillFrameName(1.25), "frame-1.25.png");
}

TEST(StillFrames, TimesAreLimitedSortedAndOnePerName) {
  struct Case {
    std::vector<double> times;
    std::vector<double> kept;
  };
  const std::vector<Case> cases{
      {{3, 1, 3, 2}, {1, 2, 3}},
      {{-2, -0.0, 0}, {0}},
      {{12, 4}, {4, 10}},
      {{1.001, 1.004}, {1.004}},
      {{1.004, 1.001, 0.5}, {0.5, 1.004}},
      {{std::nan("")}, {0}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<double> kept = stillFrameTimes(c.times, 10);
    EXPECT_EQ(kept, c.kept);
    for (double t : kept) EXPECT_FALSE(std::signbit(t));
  }
}

TEST(ExportTarget, KeepsTheOldFileUntilCommitThenReplacesIt) {
  TempDir dir;
  const auto target = dir / "take.mp4";
  writeFile(target, "old");
  {
    ExportTarget output(target);
    EXPECT_EQ(output.temporary().parent_path(), dir.path());
    EXPECT_NE(output.temporary(), target);
    EXPECT_TRUE(std::filesystem::exists(output.temporary()));
    writeFile(output.temporary(), "new");
    EXPECT_EQ(readFile(target), "old");
    output.commit();
  }
  EXPECT_EQ(readFile(target), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ExportTarget, LeavesNothingBehindWithoutCommit) {
  TempDir dir;
  const auto target = dir / "take.gif";
  writeFile(target, "old");
  {
    ExportTarget first(target);
    ExportTarget second(target);
    EXPECT_NE(first.temporary(), second.temporary());
    writeFile(first.temporary(), "half");
  }
  EXPECT_EQ(readFile(target), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ExportTarget, FailsWhereTheFolderTakesNoFile) {
  TempDir dir;
  EXPECT_THROW(ExportTarget(dir / "missing" / "take.mp4"), std::system_error);
  // A folder at the target cannot be replaced by the file.
  std::filesystem::create_directory(dir / "folder.mp4");
  ExportTarget output(dir / "folder.mp4");
  EXPECT_THROW(output.commit(), std::system_error);
  EXPECT_FALSE(std::filesystem::exists(output.temporary()));
}

}  // namespace
}  // namespace brimlet
