#include "media/caf_file_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "media/audio_file_reader.h"
#include "support/temp_dir.h"

namespace brimlet::media {
namespace {

namespace fs = std::filesystem;

// All the frames a reader gets from the file.
std::int64_t readAll(const fs::path& file) {
  const auto reader = AudioFileReader::open(file);
  if (!reader) return -1;
  std::vector<float> out;
  std::int64_t frames = 0;
  while (const std::int64_t got = reader->read(4800, out)) {
    frames += got;
    out.clear();
  }
  return frames;
}

// A crash cuts the file wherever its last write got to, a frame's first
// byte included: readers take that for damaged data until it is cut off.
TEST(CafFileWriter, AFileCutInsideAFrameIsTrimmedToItsWholeFramesAndReads) {
  testing::TempDir temp;
  const fs::path file = temp / "system.caf";
  {
    CafFileWriter writer(file, 48000, 2);
    const std::vector<std::int16_t> samples(2 * 4800, 1000);
    writer.write(samples.data(), 4800);
  }  // left unfinished, as a killed take leaves it
  const auto whole = fs::file_size(file);
  {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out.write("\x01\x02", 2);
  }
  EXPECT_THROW(readAll(file), std::exception);
  EXPECT_TRUE(trimUnfinishedCaf(file));
  EXPECT_EQ(fs::file_size(file), whole);
  EXPECT_EQ(readAll(file), 4800);
  // Whole already, or not a sound file at all: left as it is.
  EXPECT_TRUE(trimUnfinishedCaf(file));
  EXPECT_EQ(fs::file_size(file), whole);
  testing::writeFile(temp / "other.caf", "not a sound file");
  EXPECT_FALSE(trimUnfinishedCaf(temp / "other.caf"));
  EXPECT_EQ(fs::file_size(temp / "other.caf"), 16u);
}

}  // namespace
}  // namespace brimlet::media
