#include "ui/export_save_dialog.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "support/temp_dir.h"

namespace brimlet {
namespace {

TEST(ExportSaveDialog, AddsTheOneExtensionWhenLeftOff) {
  struct Case {
    const char* name;
    const char* extension;
    const char* expected;
  };
  const Case cases[] = {
      {"Demo", "mp4", "Demo.mp4"},           {"Demo.mp4", "mp4", "Demo.mp4"},
      {"Demo.MP4", "mp4", "Demo.MP4"},       {"Demo.gif", "mp4", "Demo.gif.mp4"},
      {"Demo.mp4x", "mp4", "Demo.mp4x.mp4"}, {"clip", "gif", "clip.gif"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withExportExtension(c.name, c.extension), QString(c.expected)) << c.name;
  }
}

// Finds the open dialog once the event loop runs, lets `act` inspect and
// answer it.
template <class Act>
void whenDialogOpens(Act act) {
  QTimer::singleShot(0, [act] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
        act(*dialog);
        return;
      }
    }
    ADD_FAILURE() << "no save dialog opened";
  });
}

TEST(ExportSaveDialog, OffersTheSuggestedNameAndTypeAndConfirmsWithExport) {
  testing::TempDir dir;
  const SaveDialogRequest request{dir.path(), "Demo Take", "mp4", "Export", true};
  whenDialogOpens([&](QFileDialog& dialog) {
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.nameFilters(), QStringList{"MP4 (*.mp4)"});
    EXPECT_EQ(dialog.labelText(QFileDialog::Accept), "Export");
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath(),
              QDir(QString::fromStdString(dir.path().string())).canonicalPath());
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Demo Take");
    static_cast<QDialog&>(dialog).accept();
  });
  const auto chosen = runExportSaveDialog(request);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->filename(), "Demo Take.mp4");
}

TEST(ExportSaveDialog, CancelGivesNoFile) {
  testing::TempDir dir;
  whenDialogOpens([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_FALSE(runExportSaveDialog({dir.path(), "Demo", "gif", "Export", true}));
}

}  // namespace
}  // namespace brimlet
