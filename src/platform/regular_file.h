#pragma once

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/file_descriptor.h"

namespace brimlet::platform {

// How much Brimlet reads of each file of a recording folder. Agents and
// other programs write these folders, so every read is bounded: a file over
// its limit is refused with a message instead of taking the memory.
struct RecordingFileLimits {
  static constexpr std::uint64_t megabyte = 1024 * 1024;
  // An hour of dense input stays far below this.
  static constexpr std::uint64_t eventsJson = 256 * megabyte;
  static constexpr std::uint64_t editJson = 8 * megabyte;
  static constexpr std::uint64_t cursorsJson = 8 * megabyte;
  static constexpr std::uint64_t metaJson = 1 * megabyte;
  // A cursor picture is a few kilobytes; a background picture may be a
  // large photograph.
  static constexpr std::uint64_t cursorImageFile = 4 * megabyte;
  static constexpr std::uint64_t backgroundImageFile = 64 * megabyte;
  // The decoded pixels an image may take (QImageReader's allocation limit):
  // an 8K background fits, a 20000 x 20000 picture does not.
  static constexpr int cursorImagePixelMegabytes = 16;
  static constexpr int backgroundImagePixelMegabytes = 256;
};

// A file that cannot be read. what() is the file's name and the reason
// ("edit.json: not a regular file", "events.json: Permission denied").
// code() is the system's error, EISDIR for a folder, EINVAL for anything
// else that is not a regular file, EFBIG for a file over its limit.
class FileReadError : public std::system_error {
 public:
  FileReadError(std::error_code code, std::string file, std::string reason);
  const char* what() const noexcept override { return message_.c_str(); }
  // The file's name, without its folder.
  const std::string& file() const { return file_; }
  // What is wrong, without the name ("larger than 8 MB").
  const std::string& reason() const { return reason_; }

 private:
  std::string file_;
  std::string reason_;
  std::string message_;
};

// Opens `path` for reading, following links, without ever blocking: a named
// pipe, a device (a link to /dev/zero among them), a socket or a folder is
// refused, so nothing the folder holds can make the caller wait. Throws
// FileReadError. Thread-safe.
FileDescriptor openRegularFile(const std::filesystem::path& path);

// Reads a whole regular file (see openRegularFile) of at most `maxBytes`
// bytes; a larger file, or one that grows past it while read, is refused.
// Throws FileReadError. Thread-safe.
std::string readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes);

// Reads an image file (see readRegularFile) whose decoded pixels take at
// most `pixelMegabytes`, with its EXIF orientation applied. Returns a null
// image when the file cannot be read or decoded, or is too large.
QImage readImageFile(const std::filesystem::path& path, std::uint64_t maxBytes, int pixelMegabytes);

}  // namespace brimlet::platform
