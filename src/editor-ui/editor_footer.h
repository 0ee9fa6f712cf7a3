#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>

class QAction;
class QLabel;
class QProgressBar;

namespace brimlet {

class PreviewModel;
class RecordingExport;
class ShortcutActions;
class ShortcutStore;
class WideButton;

// The recording's name and folder name without ".brimlet".
QString recordingName(const std::filesystem::path& bundleFolder);

// The bottom band of the editor window: the recording's name with a summary of the edit and the
// export warning of its format, and the export controls ("Export…", the progress of a running
// export, "Show Export" for the last file). Keeps no state: it follows the model and the export
// run.
class EditorFooter : public QWidget {
  Q_OBJECT

 public:
  EditorFooter(PreviewModel& model, RecordingExport& exportRun, std::function<void()> openExport,
               ShortcutStore& store, QWidget* parent = nullptr);

  // "0:10.0 · 3 zooms · 16:9": the output length, the zooms in effect and the format.
  static QString summary(const PreviewModel& model);

  QLabel* nameLabel() const { return name_; }
  QLabel* summaryLabel() const { return summary_; }
  // The export warning of the edit's format, beside its warning symbol; hidden without one.
  QLabel* warningLabel() const { return warning_; }
  QWidget* warningRow() const { return warningRow_; }
  WideButton* exportButton() const { return exportButton_; }
  WideButton* showExportButton() const { return showExport_; }
  QProgressBar* progressBar() const { return progress_; }
  QLabel* percentLabel() const { return percent_; }
  QAction* exportAction() const { return exportAction_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void update();

  PreviewModel& model_;
  RecordingExport& export_;
  ShortcutStore& store_;
  ShortcutActions* actions_ = nullptr;
  QAction* exportAction_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* summary_ = nullptr;
  QWidget* warningRow_ = nullptr;
  QLabel* warning_ = nullptr;
  WideButton* showExport_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* percent_ = nullptr;
  WideButton* exportButton_ = nullptr;
};

}  // namespace brimlet
