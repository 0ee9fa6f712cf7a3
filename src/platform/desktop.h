#pragma once

// Showing files to the user through the desktop. Main thread only: both
// functions return at once and finish in the event loop.

#include <filesystem>

namespace brimlet::platform {

// Selects the file in a file-manager window (org.freedesktop.FileManager1
// ShowItems on the session bus); where no file manager answers, opens the
// folder that holds it instead. Reports nothing when neither works.
void revealInFileManager(const std::filesystem::path& file);

// Opens the file with the desktop's default application for its type.
// Reports nothing when it cannot.
void openWithDefaultApplication(const std::filesystem::path& file);

}  // namespace brimlet::platform
