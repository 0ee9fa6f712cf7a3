#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file_descriptor.h"

namespace brimlet::platform {

// Writes `bytes` to `target` so that a reader finds either no file, the old
// file or the whole new one: the bytes go to a new file beside the target,
// are flushed to disk, and the file then replaces the target in one rename.
// The new file gets mode 0644 (less the umask). Throws std::system_error with
// the failing step; a failure leaves the target as it was and removes the
// temporary file.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// The same promise for a file written piece by piece, too large to hold in
// memory at once: the pieces go to a new file beside the target, and commit()
// flushes it and renames it over the target. Dropped without a commit (or
// after a failure), the new file is removed and the target stays as it was.
// One thread at a time. Throws std::system_error with the failing step.
class AtomicFileStream {
 public:
  explicit AtomicFileStream(std::filesystem::path target);
  ~AtomicFileStream();
  AtomicFileStream(const AtomicFileStream&) = delete;
  AtomicFileStream& operator=(const AtomicFileStream&) = delete;

  // Buffered; the bytes reach the file in large writes.
  void write(std::string_view bytes);
  void commit();

 private:
  void drain();
  void fail(const std::string& what);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  FileDescriptor file_;
  std::string buffer_;
  bool done_ = false;
};

// The file that an atomic write of stored state (the settings) replaces:
// `target` itself, or, when it is a symbolic link (a dotfiles manager keeps
// the file elsewhere), the file the chain of links leads to, so that the
// rename lands beside that file and the links stay. A relative link counts
// from its own folder; the end of the chain need not exist. Throws
// std::system_error (ELOOP) for a chain of more than 40 links. Only for
// files of the user's own configuration: a file that outside programs can
// replace by a link (a recording folder's) is written through its own name.
std::filesystem::path linkedFile(const std::filesystem::path& target);

// Renames `file` to "<file><suffix>", or "<file>.2<suffix>", "<file>.3<suffix>"
// ... while that name is taken, never replacing a file; returns the new
// path. Throws std::system_error when the rename fails.
std::filesystem::path moveFileAside(const std::filesystem::path& file, std::string_view suffix);

// Reads a whole regular file, without a size limit and without blocking on
// anything that is not one (see openRegularFile in platform/regular_file.h).
// Throws FileReadError (a std::system_error) when it cannot.
std::string readFile(const std::filesystem::path& path);

}  // namespace brimlet::platform
