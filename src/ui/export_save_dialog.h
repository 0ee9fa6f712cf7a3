#pragma once

#include <QString>
#include <filesystem>
#include <optional>

#include "export/recording_export.h"

class QWidget;

namespace brimlet {

// The file `name` names once it carries the dialog's one type: `extension`
// is added when the name lacks it (compared without regard to case).
QString withExportExtension(const QString& name, const QString& extension);

// The save dialog of a user's export: starts in the request's folder with its
// suggested name, offers only the one file type, and confirms with the
// request's text. Blocks in a modal dialog on the main thread; no value when
// the user cancels.
std::optional<std::filesystem::path> runExportSaveDialog(const SaveDialogRequest& request,
                                                         QWidget* parent = nullptr);

}  // namespace brimlet
