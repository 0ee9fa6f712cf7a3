#include "ui/export_save_dialog.h"

#include <QDir>
#include <QFileDialog>

namespace brimlet {

QString withExportExtension(const QString& name, const QString& extension) {
  if (extension.isEmpty() || name.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive)) {
    return name;
  }
  return name + QLatin1Char('.') + extension;
}

std::optional<std::filesystem::path> runExportSaveDialog(const SaveDialogRequest& request,
                                                         QWidget* parent) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDirectory(QString::fromStdString(request.folder.string()));
  const QString type = request.extension.toUpper();
  dialog.setNameFilter(QStringLiteral("%1 (*.%2)").arg(type, request.extension));
  dialog.setDefaultSuffix(request.extension);
  dialog.selectFile(request.suggestedName);
  if (!request.confirmText.isEmpty()) dialog.setLabelText(QFileDialog::Accept, request.confirmText);
  dialog.setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return std::filesystem::path(withExportExtension(files.first(), request.extension).toStdString());
}

}  // namespace brimlet
