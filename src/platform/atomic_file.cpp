#include "platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <stdexcept>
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

namespace {

constexpr std::size_t kStreamBuffer = 1 << 20;

// Writes all of `bytes`; false with errno set on a failure.
bool writeAll(int file, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(file, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

AtomicFileStream::AtomicFileStream(std::filesystem::path target) : target_(std::move(target)) {
  UniqueFile made = createFileBeside(target_, "tmp");
  temporary_ = std::move(made.path);
  file_ = std::move(made.file);
  buffer_.reserve(kStreamBuffer);
}

AtomicFileStream::~AtomicFileStream() {
  if (!done_) ::unlink(temporary_.c_str());
}

void AtomicFileStream::write(std::string_view bytes) {
  if (done_) throw std::logic_error("AtomicFileStream written after its end");
  if (buffer_.size() + bytes.size() > kStreamBuffer) drain();
  if (bytes.size() >= kStreamBuffer) {
    if (!writeAll(file_.get(), bytes)) fail("cannot write");
    return;
  }
  buffer_.append(bytes);
}

void AtomicFileStream::drain() {
  if (!writeAll(file_.get(), buffer_)) fail("cannot write");
  buffer_.clear();
}

void AtomicFileStream::commit() {
  if (done_) throw std::logic_error("AtomicFileStream committed after its end");
  drain();
  if (::fsync(file_.get()) != 0) fail("cannot flush");
  if (file_.close() != 0) fail("cannot close");
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail("cannot replace");
  done_ = true;
}

void AtomicFileStream::fail(const std::string& what) {
  const int saved = errno;
  ::unlink(temporary_.c_str());
  done_ = true;
  errno = saved;
  throwErrno(what, target_);
}

std::filesystem::path linkedFile(const std::filesystem::path& target) {
  std::filesystem::path file = target;
  for (int links = 0;; ++links) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) return file;
    if (links == 40) {
      throw std::system_error(ELOOP, std::generic_category(),
                              "cannot follow the links of " + target.string());
    }
    const std::filesystem::path next = std::filesystem::read_symlink(file, ec);
    if (ec) throw std::system_error(ec, "cannot read the link " + file.string());
    file = next.is_absolute() ? next : file.parent_path() / next;
  }
}

std::filesystem::path moveFileAside(const std::filesystem::path& file, std::string_view suffix) {
  for (int copy = 1;; ++copy) {
    std::filesystem::path aside = file;
    if (copy > 1) aside += "." + std::to_string(copy);
    aside += std::string(suffix);
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
      return aside;
    }
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) throwErrno("cannot move aside", file);
    // A file system that cannot rename without replacing: look first.
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) continue;
    if (::rename(file.c_str(), aside.c_str()) != 0) throwErrno("cannot move aside", file);
    return aside;
  }
}

std::string readFile(const std::filesystem::path& path) {
  return readRegularFile(path, std::numeric_limits<std::uint64_t>::max());
}

}  // namespace brimlet::platform
