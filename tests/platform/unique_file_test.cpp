#include "platform/unique_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <system_error>

#include "support/temp_dir.h"

namespace brimlet::platform {
namespace {

namespace fs = std::filesystem;
using brimlet::testing::readFile;
using brimlet::testing::TempDir;
using brimlet::testing::writeFile;

TEST(UniqueFile, MakesNewHiddenFilesBesideTheTargetAndNeverTouchesOthers) {
  TempDir dir;
  writeFile(dir / "out.mp4", "old");
  std::set<fs::path> made;
  for (int i = 0; i < 20; ++i) {
    UniqueFile file = createFileBeside(dir / "out.mp4", "partial", ".mp4");
    ASSERT_TRUE(file.file);
    EXPECT_EQ(file.path.parent_path(), dir.path());
    const std::string name = file.path.filename().string();
    EXPECT_TRUE(name.starts_with(".out.mp4.partial-")) << name;
    EXPECT_TRUE(name.ends_with(".mp4")) << name;
    EXPECT_EQ(name.size(), std::string(".out.mp4.partial-").size() + 8 + 4);
    EXPECT_EQ(::write(file.file.get(), "x", 1), 1);
    EXPECT_TRUE(made.insert(file.path).second);
  }
  EXPECT_EQ(readFile(dir / "out.mp4"), "old");
  for (const fs::path& file : made) EXPECT_EQ(readFile(file), "x");
}

TEST(UniqueFile, AFolderThatTakesNoFileThrowsNamingTheTarget) {
  TempDir dir;
  try {
    createFileBeside(dir / "missing" / "out.gif", "partial");
    ADD_FAILURE() << "created";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    EXPECT_NE(std::string(error.what()).find("cannot create a file beside"), std::string::npos);
  }
}

TEST(FileDescriptor, ClosesOnceAndMovesOwnership) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  FileDescriptor a(fds[1]);
  FileDescriptor b(std::move(a));
  EXPECT_FALSE(a);
  EXPECT_EQ(b.get(), fds[1]);
  EXPECT_EQ(b.close(), 0);
  EXPECT_FALSE(b);
  EXPECT_EQ(b.close(), 0);
  // The number is free again: closing it a second time would have failed.
  EXPECT_EQ(::close(fds[1]), -1);
}

}  // namespace
}  // namespace brimlet::platform
