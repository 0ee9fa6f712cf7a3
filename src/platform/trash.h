#pragma once

#include <filesystem>

namespace brimlet::platform {

// Moves `item` (a file or a folder; a link itself, not what it leads to) to
// the user's Trash as the freedesktop.org Trash specification lays out, so
// that file managers list it and can put it back: into $XDG_DATA_HOME/Trash
// when it lies on that file system, else into the Trash of its own file
// system (<mount>/.Trash/<uid> when the administrator made one, else
// <mount>/.Trash-<uid>). Names are bytes throughout: a folder whose name is
// not UTF-8 goes to the Trash as it is. Blocks on the file system. Throws
// std::system_error with the reason; on failure nothing was moved.
void moveToTrash(const std::filesystem::path& item);

}  // namespace brimlet::platform
