#include "library/folder_picker_dialog.h"

#include <QApplication>
#include <QFileDialog>

#include "platform/file_url.h"

namespace brimlet {

std::unique_ptr<QFileDialog> makeFolderPickerDialog(const QString& message,
                                                    const std::filesystem::path& start,
                                                    QWidget* parent) {
  auto dialog = std::make_unique<QFileDialog>(parent);
  dialog->setWindowTitle(message);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly, true);
  dialog->setOption(QFileDialog::ReadOnly, false);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
  dialog->setDirectoryUrl(platform::fileUrl(start));
  dialog->setWindowModality(Qt::ApplicationModal);
  return dialog;
}

std::optional<std::filesystem::path> runFolderPickerDialog(const QString& message,
                                                           const std::filesystem::path& start,
                                                           QWidget* parent) {
  if (parent == nullptr) parent = QApplication::activeWindow();
  const std::unique_ptr<QFileDialog> dialog = makeFolderPickerDialog(message, start, parent);
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  const QList<QUrl> chosen = dialog->selectedUrls();
  if (chosen.isEmpty()) return std::nullopt;
  return platform::pathOfFileUrl(chosen.front());
}

}  // namespace brimlet
