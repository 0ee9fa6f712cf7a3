#include "export/click_sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "media_tools.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

using brimlet::testing::readFile;
using brimlet::testing::TempDir;
using brimlet::testing::writeFile;

TEST(ClickSoundTest, SamplesStartWithTheNoiseBurstAndDecay) {
  const std::vector<float> samples = synthesizeClickSamples();
  ASSERT_EQ(samples.size(), 1920u);
  EXPECT_LE(std::abs(samples[0]), 0.225f + 1e-6f);
  EXPECT_LT(std::abs(samples[1919]), 0.4 * 0.9 * std::exp(-5.0) + 1e-4);
  // Drawn anew: two clicks differ.
  EXPECT_NE(samples, synthesizeClickSamples());
}

TEST(ClickSoundTest, FileHoldsMono48kFloatFrames) {
  TempDir dir;
  const auto file = dir / "click.caf";
  writeFile(file, "old");
  writeClickSound(file);
  const nlohmann::json report = testing::probe(file, {"-count_packets"});
  ASSERT_EQ(report["streams"].size(), 1u);
  const nlohmann::json& stream = report["streams"][0];
  EXPECT_EQ(stream["codec_name"], "pcm_f32le");
  EXPECT_EQ(stream["sample_rate"], "48000");
  EXPECT_EQ(stream["channels"], 1);
  EXPECT_EQ(stream["duration_ts"], 1920);
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(ClickSoundTest, CacheWritesOnceAndAgainWhenTheFileIsGone) {
  TempDir dir;
  int folderAsked = 0;
  ClickSoundCache cache([&] {
    ++folderAsked;
    return dir.path();
  });
  const auto first = cache.file();
  EXPECT_EQ(first, dir / "brimlet-click.caf");
  // Present: reused as it is.
  writeFile(first, "marker");
  EXPECT_EQ(cache.file(), first);
  EXPECT_EQ(readFile(first), "marker");
  EXPECT_EQ(folderAsked, 1);
  // Gone: written again.
  std::filesystem::remove(first);
  EXPECT_EQ(cache.file(), first);
  EXPECT_GT(std::filesystem::file_size(first), 1920u * 4);
  EXPECT_EQ(folderAsked, 2);
}

TEST(ClickSoundTest, ConcurrentRequestsWriteOnce) {
  TempDir dir;
  std::atomic<int> writes = 0;
  ClickSoundCache cache([&] {
    ++writes;
    return dir.path();
  });
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([&] { cache.file(); });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(writes, 1);
}

TEST(ClickSoundTest, AFailedWriteKeepsTheCacheEmpty) {
  TempDir dir;
  bool broken = true;
  ClickSoundCache cache([&] { return broken ? dir / "missing" / "folder" : dir.path(); });
  EXPECT_THROW(cache.file(), std::system_error);
  broken = false;
  EXPECT_EQ(cache.file(), dir / "brimlet-click.caf");
}

}  // namespace
}  // namespace brimlet
