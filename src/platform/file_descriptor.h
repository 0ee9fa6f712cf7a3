#pragma once

#include <utility>

namespace brimlet::platform {

// Owns one open file descriptor and closes it when it goes. Every raw
// descriptor the program opens lives in one of these, so that no early
// return or exception leaks it. Move-only; not thread-safe.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  // Takes `fd` (-1 for none).
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  explicit operator bool() const { return isOpen(); }
  int get() const { return fd_; }
  // Gives up ownership without closing.
  int release() { return std::exchange(fd_, -1); }
  // Closes the descriptor held (ignoring errors) and takes `fd`.
  void reset(int fd = -1);
  // Closes now and reports the outcome, which matters for a written file:
  // 0, or -1 with errno set. Holds nothing afterwards.
  int close();

 private:
  int fd_ = -1;
};

}  // namespace brimlet::platform
