#include "app/recording_folder_dialog.h"

#include <QFileDialog>

#include "platform/file_url.h"

namespace brimlet {

std::optional<std::filesystem::path> runRecordingFolderDialog(const std::filesystem::path& start,
                                                              QWidget* parent) {
  QFileDialog dialog(parent);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setLabelText(QFileDialog::Accept, "Open");
  dialog.setDirectoryUrl(platform::fileUrl(start));
  dialog.setWindowModality(Qt::ApplicationModal);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QList<QUrl> chosen = dialog.selectedUrls();
  if (chosen.isEmpty()) return std::nullopt;
  return platform::pathOfFileUrl(chosen.front());
}

}  // namespace brimlet
