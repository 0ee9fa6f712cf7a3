#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace brimlet {

// The folder chooser of the settings: folders only, one at a time, new
// folders allowed, starting in `start`, titled with `message` and confirmed
// with "Choose". Not yet shown.
std::unique_ptr<QFileDialog> makeFolderPickerDialog(const QString& message,
                                                    const std::filesystem::path& start,
                                                    QWidget* parent = nullptr);

// Runs that chooser modally on the main thread; no value when the user
// cancels. The settings' folder picker.
std::optional<std::filesystem::path> runFolderPickerDialog(const QString& message,
                                                           const std::filesystem::path& start,
                                                           QWidget* parent = nullptr);

}  // namespace brimlet
