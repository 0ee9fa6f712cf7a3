#include "platform/regular_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QImage>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "platform/file_descriptor.h"
#include "support/temp_dir.h"

namespace brimlet::platform {
namespace {

namespace fs = std::filesystem;
using brimlet::testing::TempDir;
using brimlet::testing::writeFile;

// What a hostile recording folder may hold in place of a file; each must be
// refused at once (a named pipe without a writer would block a plain open
// for ever) and named in the message.
TEST(RegularFile, RefusesEverythingThatIsNotARegularFileWithoutBlocking) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero.json");
  fs::create_symlink("/dev/null", dir / "null.json");
  fs::create_directory(dir / "folder.json");
  const fs::path socketPath = dir / "socket.json";
  FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"pipe.json", "pipe.json: not a regular file"},
      {"zero.json", "zero.json: not a regular file"},
      {"null.json", "null.json: not a regular file"},
      {"socket.json", "socket.json: No such device or address"},
      {"folder.json", "folder.json: a folder, not a file"},
      {"missing.json", "missing.json: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      readRegularFile(dir / c.name, 1024);
      ADD_FAILURE() << "read";
    } catch (const FileReadError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_TRUE(readImageFile(dir / c.name, 1024, 1).isNull());
  }
}

TEST(RegularFile, ReadsUpToItsLimitAndRefusesMore) {
  TempDir dir;
  writeFile(dir / "events.json", std::string(4096, 'x'));
  fs::create_symlink(dir / "events.json", dir / "link.json");
  EXPECT_EQ(readRegularFile(dir / "events.json", 4096).size(), 4096u);
  EXPECT_EQ(readRegularFile(dir / "link.json", 4096).size(), 4096u);
  EXPECT_EQ(readFile(dir / "events.json").size(), 4096u);
  try {
    readRegularFile(dir / "events.json", 4095);
    ADD_FAILURE() << "read";
  } catch (const FileReadError& error) {
    EXPECT_EQ(error.code(), std::errc::file_too_large);
    EXPECT_STREQ(error.what(), "events.json: larger than 1 MB");
  }
  // Files of the proc file system tell no size and are read to their end.
  EXPECT_FALSE(readRegularFile("/proc/self/status", 1 << 20).empty());
}

TEST(RegularFile, AnImageLargerThanItsPixelLimitReadsAsNone) {
  TempDir dir;
  QImage picture(1024, 1024, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString((dir / "big.png").string())));
  // 1024 x 1024 x 4 bytes is 4 MB of pixels.
  EXPECT_TRUE(readImageFile(dir / "big.png", 1 << 20, 2).isNull());
  const QImage read = readImageFile(dir / "big.png", 1 << 20, 8);
  EXPECT_EQ(read.size(), QSize(1024, 1024));
  EXPECT_TRUE(readImageFile(dir / "big.png", 100, 8).isNull());
}

}  // namespace
}  // namespace brimlet::platform
