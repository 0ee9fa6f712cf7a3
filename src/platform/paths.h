#pragma once

// The user's folders that Brimlet reads and writes. Each is computed anew
// from the environment (XDG variables, the user's folder settings) on every
// call; nothing here is created unless the function says so.

#include <filesystem>
#include <string>

namespace brimlet::platform {

// The user's home folder from the user database (the entry of the real user
// id), or the process's home directory ($HOME) where there is no entry.
std::filesystem::path homeFolder();

// $XDG_CONFIG_HOME/Brimlet (~/.config/Brimlet by default).
std::filesystem::path configFolder();

// The file of the standard user-defaults store: configFolder()/defaults.json.
std::filesystem::path defaultsFile();

// The user's videos folder (XDG_VIDEOS_DIR, else ~/Videos), with symbolic
// links resolved as far as the path exists.
std::filesystem::path moviesFolder();

// Where recordings go unless the user chose another folder:
// moviesFolder()/Brimlet. Not created here.
std::filesystem::path defaultRecordingsFolder();

// $XDG_DATA_HOME/Brimlet (~/.local/share/Brimlet by default). It does not
// depend on the application object's name, so tools and tests find the same
// folder as the application.
std::filesystem::path applicationDataFolder();

// The copies of background images of look presets: applicationDataFolder()/
// Presets. Created by whoever first copies an image into it.
std::filesystem::path presetsFolder();

// $XDG_CONFIG_HOME/autostart, where login items live.
std::filesystem::path autostartFolder();

// A folder only this user can enter (mode 0700), for files that must not be
// seen by other users: $XDG_RUNTIME_DIR/brimlet, or, without a runtime folder,
// brimlet-<uid> in the system's temporary folder. Created when missing. An
// existing entry that is not a real folder owned by this user with mode 0700
// is never used: when it is this user's, it is removed and made anew;
// otherwise a fresh folder with a unique name is made beside it. Throws
// std::system_error when no such folder can be had.
std::filesystem::path privateTemporaryFolder();

// privateTemporaryFolder() under an explicit parent folder; for tests.
std::filesystem::path privateFolderIn(const std::filesystem::path& parent, const std::string& name);

}  // namespace brimlet::platform
