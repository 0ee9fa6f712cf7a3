#include "platform/file_descriptor.h"

#include <unistd.h>

namespace brimlet::platform {

void FileDescriptor::reset(int fd) {
  const int old = std::exchange(fd_, fd);
  if (old >= 0) ::close(old);
}

int FileDescriptor::close() {
  const int old = release();
  return old >= 0 ? ::close(old) : 0;
}

}  // namespace brimlet::platform
