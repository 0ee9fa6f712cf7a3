#pragma once

#include <filesystem>
#include <optional>

class QWidget;

namespace brimlet {

// The open panel of "open a recording": folders only, one at a time,
// starting in `start`, confirmed with "Open". A recording folder (a folder
// ending in ".brimlet") is chosen like any other folder; whether it is one
// is the caller's check. Blocks in a modal dialog on the main thread; no
// value when the user cancels. The recording controller's
// chooseRecordingFolder.
std::optional<std::filesystem::path> runRecordingFolderDialog(const std::filesystem::path& start,
                                                              QWidget* parent = nullptr);

}  // namespace brimlet
