#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "platform/file_descriptor.h"

namespace brimlet::platform {

// A file made new, under a name no other file had, and opened for writing.
struct UniqueFile {
  std::filesystem::path path;
  FileDescriptor file;
};

// Creates a hidden file in `target`'s folder (the current folder when it
// names none), named "." + target's file name + "." + `tag` + "-" + eight
// random letters or digits + `extension`, exclusively (O_EXCL), so that it
// never opens or replaces a file someone else made. `mode` less the umask.
// Tries other names while the chosen one exists; throws std::system_error
// ("cannot create a file beside <target>") when the folder does not take
// one. Thread-safe.
UniqueFile createFileBeside(const std::filesystem::path& target, std::string_view tag,
                            std::string_view extension = {}, mode_t mode = 0644);

}  // namespace brimlet::platform
