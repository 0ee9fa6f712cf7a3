#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace brimlet::platform {

// Writes `bytes` to `target` so that a reader finds either no file, the old
// file or the whole new one: the bytes go to a new file beside the target,
// are flushed to disk, and the file then replaces the target in one rename.
// The new file gets mode 0644 (less the umask). Throws std::system_error with
// the failing step; a failure leaves the target as it was and removes the
// temporary file.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Reads a whole regular file, without a size limit and without blocking on
// anything that is not one (see openRegularFile in platform/regular_file.h).
// Throws FileReadError (a std::system_error) when it cannot.
std::string readFile(const std::filesystem::path& path);

}  // namespace brimlet::platform
