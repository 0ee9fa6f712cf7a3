// A folder with one file, "video0", whose open() takes as long as a camera
// whose driver hangs: for the tests that check that no window waits on a
// device. Mounted with FUSE until it is ended:
//
//   slow_device MOUNTPOINT SECONDS
//
// Every open of the file sleeps SECONDS before it fails with ENODEV, as a
// device that went away would; the folder lists the one file.
#define FUSE_USE_VERSION 31

#include <fuse.h>
#include <unistd.h>

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kName = "video0";
unsigned delaySeconds = 5;

int getattr(const char* path, struct stat* status, fuse_file_info*) {
  std::memset(status, 0, sizeof *status);
  if (std::strcmp(path, "/") == 0) {
    status->st_mode = S_IFDIR | 0755;
    status->st_nlink = 2;
    return 0;
  }
  if (std::strcmp(path + 1, kName) == 0) {
    status->st_mode = S_IFREG | 0666;
    status->st_nlink = 1;
    return 0;
  }
  return -ENOENT;
}

int readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
  if (std::strcmp(path, "/") != 0) return -ENOENT;
  fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buffer, kName, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  return 0;
}

int open(const char* path, fuse_file_info*) {
  if (std::strcmp(path + 1, kName) != 0) return -ENOENT;
  sleep(delaySeconds);
  return -ENODEV;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MOUNTPOINT SECONDS\n", argv[0]);
    return 2;
  }
  delaySeconds = static_cast<unsigned>(std::atoi(argv[2]));
  fuse_operations operations{};
  operations.getattr = getattr;
  operations.readdir = readdir;
  operations.open = open;
  // Foreground, and one thread per request, so that one slow open does not
  // hold up the listing of the folder.
  char* arguments[] = {argv[0],
                       argv[1],
                       const_cast<char*>("-f"),
                       const_cast<char*>("-o"),
                       const_cast<char*>("auto_unmount"),
                       nullptr};
  return fuse_main(5, arguments, &operations, nullptr);
}
