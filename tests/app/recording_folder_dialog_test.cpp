#include "app/recording_folder_dialog.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include "support/temp_dir.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;

TEST(RecordingFolderDialog, ChoosesOneFolderFromTheStartAndConfirmsWithOpen) {
  testing::TempDir dir;
  const fs::path take = dir / "Talk.brimlet";
  fs::create_directories(take);
  QTimer::singleShot(0, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Open");
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(),
                  QDir(QString::fromStdString(dir.path().string())).canonicalPath());
        dialog->selectFile(QString::fromStdString(take.string()));
        static_cast<QDialog*>(dialog)->accept();
        return;
      }
    }
    ADD_FAILURE() << "no folder dialog opened";
  });
  const auto chosen = runRecordingFolderDialog(dir.path());
  ASSERT_TRUE(chosen);
  EXPECT_EQ(fs::canonical(*chosen), fs::canonical(take));

  QTimer::singleShot(0, [] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
        dialog->reject();
      }
    }
  });
  EXPECT_FALSE(runRecordingFolderDialog(dir.path()));
}

}  // namespace
}  // namespace brimlet
