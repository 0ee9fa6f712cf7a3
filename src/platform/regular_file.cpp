#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <cerrno>

namespace brimlet::platform {

namespace {

std::string name(const std::filesystem::path& path) { return path.filename().string(); }

[[noreturn]] void throwErrno(int error, const std::filesystem::path& path) {
  const std::error_code code(error, std::generic_category());
  throw FileReadError(code, name(path), code.message());
}

}  // namespace

FileReadError::FileReadError(std::error_code code, std::string file, std::string reason)
    : std::system_error(code),
      file_(std::move(file)),
      reason_(std::move(reason)),
      message_(file_ + ": " + reason_) {}

FileDescriptor openRegularFile(const std::filesystem::path& path) {
  // O_NONBLOCK: opening a named pipe would otherwise wait for a writer.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) throwErrno(errno, path);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) throwErrno(errno, path);
  if (S_ISDIR(info.st_mode)) {
    throw FileReadError(std::make_error_code(std::errc::is_a_directory), name(path),
                        "a folder, not a file");
  }
  if (!S_ISREG(info.st_mode)) {
    throw FileReadError(std::make_error_code(std::errc::invalid_argument), name(path),
                        "not a regular file");
  }
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    throwErrno(errno, path);
  }
  return file;
}

std::string readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
  const FileDescriptor file = openRegularFile(path);
  const auto tooLarge = [&] {
    return FileReadError(std::make_error_code(std::errc::file_too_large), name(path),
                         "larger than " +
                             std::to_string((maxBytes + RecordingFileLimits::megabyte - 1) /
                                            RecordingFileLimits::megabyte) +
                             " MB");
  };
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) throwErrno(errno, path);
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) throw tooLarge();
  std::string out;
  out.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throwErrno(errno, path);
    }
    if (n == 0) break;
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) throw tooLarge();
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

QImage readImageFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                     int pixelMegabytes) {
  std::string bytes;
  try {
    bytes = readRegularFile(path, maxBytes);
  } catch (const FileReadError&) {
    return QImage();
  }
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAllocationLimit(pixelMegabytes);
  reader.setAutoTransform(true);
  return reader.read();
}

}  // namespace brimlet::platform
