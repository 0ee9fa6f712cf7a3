#include "model/recent_recording.h"

#include <gtest/gtest.h>

#include "model/recording_bundle.h"
#include "model/recording_meta.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

using brimlet::testing::TempDir;
namespace fs = std::filesystem;

Date year(int y) { return std::chrono::sys_days(std::chrono::year(y) / std::chrono::January / 1); }

class RecentRecordingScan : public ::testing::Test {
 protected:
  // A recording folder with a meta.json made at `createdAt`.
  fs::path recording(const fs::path& folder, const std::string& name, std::optional<Date> createdAt,
                     double duration = 12.5) {
    const fs::path path = folder / name;
    fs::create_directories(path);
    if (createdAt) {
      RecordingMeta meta;
      meta.createdAt = *createdAt;
      meta.duration = duration;
      testing::writeFile(path / "meta.json", encodeRecordingJson(meta));
    }
    return path;
  }

  std::vector<std::string> names(const std::vector<RecentRecording>& entries) {
    std::vector<std::string> out;
    for (const RecentRecording& entry : entries) out.push_back(entry.name);
    return out;
  }

  TempDir dir;
  fs::path a = dir / "A";
  fs::path b = dir / "B";
};

TEST_F(RecentRecordingScan, MergesFoldersNewestFirstWithTheirMeta) {
  recording(a, "a1.brimlet", year(2021), 3);
  recording(a, "a2.brimlet", year(2024));
  recording(b, "b1.brimlet", year(2023));
  const auto entries = RecentRecording::scan({a, b}, {});
  EXPECT_EQ(names(entries), (std::vector<std::string>{"a2", "b1", "a1"}));
  EXPECT_EQ(entries.back(), (RecentRecording{a / "a1.brimlet", "a1", year(2021), 3.0}));
}

TEST_F(RecentRecordingScan, WithoutReadableMetaTheFileSystemDatesTheEntry) {
  recording(a, "old.brimlet", year(2024));
  recording(a, "bare.brimlet", std::nullopt);
  recording(a, "broken.brimlet", std::nullopt);
  testing::writeFile(a / "broken.brimlet" / "meta.json", "{\"version\": 1}");
  recording(a, "future.brimlet", year(2200));
  const Date before = std::chrono::system_clock::now() - std::chrono::minutes(5);
  const auto entries = RecentRecording::scan({a}, {});
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries.front().name, "future");
  EXPECT_EQ(entries.back().name, "old");
  for (const RecentRecording& entry : {entries[1], entries[2]}) {
    EXPECT_GT(entry.createdAt, before) << entry.name;
    EXPECT_EQ(entry.duration, std::nullopt) << entry.name;
  }
}

TEST_F(RecentRecordingScan, OnlyVisibleItemsWithTheExactExtensionCount) {
  recording(a, ".old.brimlet", year(2024));
  recording(a, "Upper.Brimlet", year(2024));
  recording(a, "plain", year(2024));
  testing::writeFile(a / "x.brimlet", "a file named like a recording");
  const fs::path hiddenOpened = recording(b, ".opened.brimlet", year(2020));
  testing::writeFile(b / "file.txt", "");
  const auto entries = RecentRecording::scan({a, dir / "missing"},
                                             {hiddenOpened, b / "file.txt", b / "gone.brimlet"});
  EXPECT_EQ(names(entries), (std::vector<std::string>{"x", ".opened"}));
}

TEST_F(RecentRecordingScan, OneRecordingReachedTwiceIsListedOnceAsFirstFound) {
  const fs::path take = recording(a, "take.brimlet", year(2024));
  fs::create_directories(b);
  const std::vector<fs::path> spellings = {
      take,
      a / "." / "take.brimlet",
      b / ".." / "A" / "take.brimlet",
      fs::path(take.string() + "/"),
  };
  for (const fs::path& spelling : spellings) {
    const auto entries = RecentRecording::scan({a}, {spelling});
    ASSERT_EQ(entries.size(), 1u) << spelling;
    EXPECT_EQ(entries[0].folder, take);
  }
  const auto opened =
      RecentRecording::scan({}, {fs::path(take.string() + "/"), a / "." / "take.brimlet"});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].folder, fs::path(take.string() + "/"));
  EXPECT_EQ(opened[0].name, "take");
  const auto folders = RecentRecording::scan({a, fs::path(a.string() + "/"), b / ".." / "A"}, {});
  EXPECT_EQ(folders.size(), 1u);
}

TEST_F(RecentRecordingScan, EqualDatesKeepTheOrderFound) {
  recording(a, "first.brimlet", year(2024));
  recording(b, "second.brimlet", year(2024));
  const fs::path third = recording(dir / "C", "third.brimlet", year(2024));
  EXPECT_EQ(names(RecentRecording::scan({a, b}, {third})),
            (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(names(RecentRecording::scan({b, a}, {third})),
            (std::vector<std::string>{"second", "first", "third"}));
  EXPECT_TRUE(RecentRecording::scan({}, {}).empty());
}

TEST(StandardizedPath, ResolvesDotsAndTrailingSlashes) {
  const std::vector<std::pair<fs::path, fs::path>> cases = {
      {"/a/b/", "/a/b"},  {"/a/./b", "/a/b"}, {"/a/c/../b", "/a/b"},
      {"/a/b/.", "/a/b"}, {"/", "/"},         {"/a/b/..", "/a"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(standardizedPath(path), expected) << path;
}

}  // namespace
}  // namespace brimlet
