#include "ui/export_save_dialog.h"

#include <QDir>
#include <QFileDialog>

#include "platform/file_url.h"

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
  dialog.setDirectoryUrl(platform::fileUrl(request.folder));
  const QString type = request.extension.toUpper();
  dialog.setNameFilter(QStringLiteral("%1 (*.%2)").arg(type, request.extension));
  dialog.setDefaultSuffix(request.extension);
  dialog.selectFile(request.suggestedName);
  if (!request.confirmText.isEmpty()) dialog.setLabelText(QFileDialog::Accept, request.confirmText);
  dialog.setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // By URL: the name keeps its bytes, also when they are not UTF-8.
  const QList<QUrl> files = dialog.selectedUrls();
  if (files.isEmpty()) return std::nullopt;
  std::optional<std::filesystem::path> file = platform::pathOfFileUrl(files.first());
  if (!file) return std::nullopt;
  const QString name = QString::fromStdString(file->filename().string());
  if (withExportExtension(name, request.extension) != name) {
    *file += "." + request.extension.toStdString();
  }
  return file;
}

}  // namespace brimlet
