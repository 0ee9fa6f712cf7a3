#include "platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/file_descriptor.h"
#include "platform/regular_file.h"
#include "platform/unique_file.h"

namespace brimlet::platform {

namespace {

[[noreturn]] void throwErrno(const std::string& what, const std::filesystem::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
  UniqueFile made = createFileBeside(target, "tmp");
  const std::filesystem::path temporary = std::move(made.path);
  FileDescriptor file = std::move(made.file);
  auto fail = [&](const std::string& what) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    errno = saved;
    throwErrno(what, target);
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write");
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(file.get()) != 0) fail("cannot flush");
  if (file.close() != 0) fail("cannot close");
  if (::rename(temporary.c_str(), target.c_str()) != 0) fail("cannot replace");
}

std::string readFile(const std::filesystem::path& path) {
  return readRegularFile(path, std::numeric_limits<std::uint64_t>::max());
}

}  // namespace brimlet::platform
