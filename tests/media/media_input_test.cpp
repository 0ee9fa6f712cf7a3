#include "media/media_input.h"

#include <gtest/gtest.h>

#include "media/media_error.h"
#include "support/temp_dir.h"
#include "tools/recording_fixture.h"

namespace brimlet::media {
namespace {

TEST(MediaInputTest, WithoutTheDescriptorFolderTheCheckedFileOpensByItsName) {
  testing::TempDir dir;
  const std::filesystem::path movie = dir / "recording.mov";
  fixtures::writeFixtureVideo(movie, fixtures::FixtureVideo{64, 64, 30, 3});
  EXPECT_NO_THROW(openMediaInput(movie));
  const InputFormatContext opened = openMediaInput(movie, dir / "no-proc" / "fd");
  EXPECT_EQ(opened->nb_streams, 1u);
  EXPECT_THROW(openMediaInput(dir / "missing.mov", dir / "no-proc" / "fd"), MediaError);
}

}  // namespace
}  // namespace brimlet::media
