#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

#include "editor-ui/editor_controls.h"
#include "editor-ui/editor_footer.h"
#include "editor-ui/export_sheet.h"
#include "editor_window_support.h"
#include "support/keyboard_walk.h"
#include "ui/wide_button.h"

namespace brimlet {
namespace {

using editor_ui_testing::EditorWindowTest;
using editor_ui_testing::waitUntil;

QStringList factValues(const ExportSheet& sheet) {
  QStringList values;
  for (const Fact* fact : sheet.facts()) values << fact->title() + ": " + fact->value();
  return values;
}

TEST_F(EditorWindowTest, TheSheetTellsWhatWillBeExported) {
  auto window = makeWindow(writeTake());
  showAndLoad(*window);
  PreviewModel& model = window->model();

  window->openExport();
  ASSERT_TRUE(window->showsExportSheet());
  ExportSheet* sheet = window->exportSheet();
  EXPECT_EQ(sheet->titleLabel()->text(), "Export “Demo Take”");
  EXPECT_EQ(factValues(*sheet), (QStringList{"Format: 16:9", "Size: 1920 × 1080, 60 fps",
                                             "Length: 0:10.0", "File: MP4, about 20 MB"}));
  EXPECT_EQ(sheet->warningLabel(), nullptr);
  EXPECT_EQ(sheet->editErrorLabel(), nullptr);
  sheet->cancelButton()->click();
  EXPECT_FALSE(window->showsExportSheet());
  EXPECT_TRUE(requests_.empty());

  struct Row {
    OutputFormat format;
    std::optional<double> trimEnd;
    bool warns;
  };
  const Row rows[] = {
      {OutputFormat::gif, std::nullopt, true},
      {OutputFormat::appStoreMac, std::nullopt, true},  // 10 s is too short
      {OutputFormat::square, 9.0, false},
  };
  for (const Row& row : rows) {
    RecordingEdit edit = model.edit();
    edit.format = row.format;
    edit.trimEnd = row.trimEnd;
    model.commit(edit);
    window->openExport();
    ASSERT_TRUE(window->showsExportSheet());
    EXPECT_EQ(window->exportSheet()->warningLabel() != nullptr, row.warns) << rawValue(row.format);
    if (row.trimEnd) {
      EXPECT_EQ(window->exportSheet()->facts()[2]->value(), "0:09.0 (trimmed)");
    }
    QTest::keyClick(window->exportSheet(), Qt::Key_Escape);
    EXPECT_FALSE(window->showsExportSheet());
  }
}

TEST_F(EditorWindowTest, TheOpenSheetFollowsAChangedEdit) {
  const auto folder = writeTake();
  auto window = makeWindow(folder);
  showAndLoad(*window);
  PreviewModel& model = window->model();
  window->openExport();
  ExportSheet* sheet = window->exportSheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->warningLabel(), nullptr);

  // An agent writes edit.json while the sheet is open.
  writeEdit(folder, R"({"format":"gif","trimEnd":4})");
  ASSERT_TRUE(waitUntil([&] { return model.edit().format == OutputFormat::gif; }));
  EXPECT_EQ(factValues(*sheet), (QStringList{"Format: GIF", "Size: 800 × 450, 20 fps",
                                             "Length: 0:04.0 (trimmed)", "File: GIF, about 3 MB"}));
  ASSERT_NE(sheet->warningLabel(), nullptr);
  EXPECT_EQ(sheet->warningLabel()->text(), exportWarning(OutputFormat::gif, 4.0));

  RecordingEdit edit = model.edit();
  edit.format = std::nullopt;
  model.commit(edit);
  EXPECT_EQ(sheet->facts()[0]->value(), "16:9");
  EXPECT_EQ(sheet->warningLabel(), nullptr);
  QTest::keyClick(sheet, Qt::Key_Escape);
}

TEST_F(EditorWindowTest, ExportClosesTheSheetThenShowsProgressAndTheFile) {
  auto window = makeWindow(writeTake());
  showAndLoad(*window);
  EditorFooter* footer = window->footer();
  EXPECT_FALSE(footer->showExportButton()->isVisible());
  EXPECT_FALSE(footer->progressBar()->isVisible());

  bool sheetShownAtDialog = true;
  onSaveDialog_ = [&] { sheetShownAtDialog = window->showsExportSheet(); };
  QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
  ASSERT_TRUE(window->showsExportSheet());
  window->exportSheet()->exportButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !requests_.empty(); }));
  EXPECT_FALSE(sheetShownAtDialog);
  EXPECT_EQ(requests_[0].suggestedName, "Demo Take.mp4");

  // Progress replaces the button, and its shortcut.
  ASSERT_TRUE(window->exportRun().progress());
  EXPECT_TRUE(footer->progressBar()->isVisible());
  EXPECT_FALSE(footer->exportButton()->isVisible());
  EXPECT_FALSE(footer->exportAction()->isEnabled());
  exporter_->progress(0.42);
  ASSERT_TRUE(waitUntil([&] { return footer->percentLabel()->text() == "42%"; }));
  QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_FALSE(window->showsExportSheet());

  exporter_->finished(std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return footer->showExportButton()->isVisible(); }));
  EXPECT_TRUE(footer->exportButton()->isVisible());
  EXPECT_FALSE(footer->progressBar()->isVisible());
  footer->showExportButton()->click();
  EXPECT_EQ(revealed_, std::vector{*choice_});

  // A failure replaces the help line until the next export starts.
  window->openExport();
  choice_ = dir_ / "second.mp4";
  window->exportSheet()->exportButton()->click();
  ASSERT_TRUE(waitUntil([&] { return requests_.size() == 2; }));
  EXPECT_FALSE(footer->showExportButton()->isVisible());
  const std::string failure =
      "Export could not start: the file cannot be written in /media/usb/Exports (permission "
      "denied). Choose another folder.";
  exporter_->finished(failure);
  EditorControls* controls = window->controls();
  QLabel* error = controls->errorLabel();
  ASSERT_TRUE(waitUntil([&] { return error->isVisible(); }));
  EXPECT_EQ(error->text().toStdString(), failure);
  EXPECT_FALSE(controls->helpLabel()->isVisible());
  // The message takes the help line's room, so the whole of it fits its two lines.
  QApplication::processEvents();
  EXPECT_GT(error->width(), window->width() / 2);
  EXPECT_LE(error->heightForWidth(error->width()), error->maximumHeight());
  choice_.reset();
  window->openExport();
  window->exportSheet()->exportButton()->click();
  ASSERT_TRUE(waitUntil([&] { return requests_.size() == 3; }));
  EXPECT_TRUE(controls->helpLabel()->isVisible());
  EXPECT_FALSE(footer->showExportButton()->isVisible());
}

// The sheet opens with the focus on Export…, and Return exports; Cancel
// takes the focus too (before Export…, as it reads), and Return there
// cancels.
TEST_F(EditorWindowTest, TheSheetsButtonsAnswerTheKeyboard) {
  auto window = makeWindow(writeTake());
  showAndLoad(*window);
  window->openExport();
  ExportSheet* sheet = window->exportSheet();
  ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
  ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == sheet->exportButton(); }))
      << testing::describedControl(QApplication::focusWidget());
  QTest::keyClick(sheet->exportButton(), Qt::Key_Backtab);
  ASSERT_EQ(QApplication::focusWidget(), sheet->cancelButton())
      << testing::describedControl(QApplication::focusWidget());
  QTest::keyClick(sheet->cancelButton(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return !window->showsExportSheet(); }));
  EXPECT_TRUE(requests_.empty()) << "Return on Cancel exported";

  window->openExport();
  sheet = window->exportSheet();
  ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
  ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == sheet->exportButton(); }));
  QTest::keyClick(sheet->exportButton(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return !requests_.empty(); }));
}

TEST_F(EditorWindowTest, AnExportUnderWayFinishesAfterItsWindowIsClosed) {
  afterExport_ = AppSettings::AfterExport::showInFinder;
  auto window = makeWindow(writeTake());
  showAndLoad(*window);
  window->openExport();
  window->exportSheet()->exportButton()->click();
  ASSERT_TRUE(waitUntil([&] { return exporter_->finished != nullptr; }));
  QPointer<RecordingExport> run(&window->exportRun());
  window->close();
  window.reset();
  ASSERT_FALSE(run.isNull());

  exporter_->progress(0.5);
  exporter_->finished(std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return run.isNull(); }));
  EXPECT_EQ(revealed_, std::vector{*choice_});
}

TEST_F(EditorWindowTest, ExportRendersTheEditAsShownWhenItCouldNotBeSaved) {
  const auto folder = writeTake();
  auto window = makeWindow(folder);
  showAndLoad(*window);
  PreviewModel& model = window->model();
  // edit.json cannot be replaced: a folder of that name is in its place.
  std::filesystem::create_directories(folder / "edit.json" / "in the way");
  RecordingEdit edit = model.edit();
  edit.format = OutputFormat::square;
  model.commit(edit);
  ASSERT_TRUE(waitUntil([&] { return !model.isSavingEdit(); }));
  ASSERT_TRUE(model.editError());

  window->openExport();
  ASSERT_TRUE(window->showsExportSheet());
  ASSERT_NE(window->exportSheet()->editErrorLabel(), nullptr);
  EXPECT_TRUE(window->exportSheet()->editErrorLabel()->text().endsWith(
      "The export uses the edit as shown."));
  window->exportSheet()->exportButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !exporter_->edits.empty(); }));
  ASSERT_TRUE(exporter_->edits[0]);
  EXPECT_EQ(exporter_->edits[0]->format, OutputFormat::square);
  EXPECT_TRUE(requests_[0].suggestedName.endsWith(" 1x1.mp4"));
}

TEST_F(EditorWindowTest, OpeningTheSheetCommitsAnOpenGesture) {
  const auto folder = writeTake();
  auto window = makeWindow(folder);
  showAndLoad(*window);
  PreviewModel& model = window->model();
  model.changeLive([](RecordingEdit& edit) { edit.format = OutputFormat::gif; });
  ASSERT_TRUE(model.isInteracting());
  window->openExport();
  EXPECT_FALSE(model.isInteracting());
  EXPECT_EQ(window->exportSheet()->facts()[0]->value(), "GIF");
  ASSERT_TRUE(waitUntil([&] { return !model.isSavingEdit(); }));
  EXPECT_NE(testing::readFile(folder / "edit.json").find("gif"), std::string::npos);
}

}  // namespace
}  // namespace brimlet
