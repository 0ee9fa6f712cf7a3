#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QUndoStack>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "base/async_task.h"
#include "editor/edit_file.h"
#include "editor/preview_factory.h"
#include "editor/preview_frame_sink.h"
#include "export/recording_export.h"

class QLabel;
class QStackedWidget;

namespace brimlet {

class EditorControls;
class EditorFooter;
class EditorInspector;
class ExportSheet;
class InspectorColumn;
class LookPresetStore;
class PlayerView;
class PreviewModel;
class ShortcutStore;
namespace platform {
class UserDefaults;
}

// What an editor window needs from outside; members left empty take the default their comment
// names.
struct PreviewWindowServices {
  // Default: platform::standardUserDefaults().
  platform::UserDefaults* defaults = nullptr;
  // Default: ShortcutStore::shared().
  ShortcutStore* shortcuts = nullptr;
  // Default: LookPresetStore::shared().
  LookPresetStore* presets = nullptr;
  // Makes the previews and player that draw into the player view's sink. Default: a
  // MediaPreviewFactory playing its sound on the desktop's output.
  std::function<std::shared_ptr<PreviewFactory>(std::shared_ptr<PreviewFrameSink>)> makeFactory;
  // The window's export run; its save dialog defaults to runExportSaveDialog over the window.
  RecordingExportServices exportServices;
};

// Announces a change of the "showsInspector" choice, which every editor window shares.
class InspectorChoice : public QObject {
  Q_OBJECT

 public:
  static InspectorChoice& shared();

 signals:
  void changed(platform::UserDefaults* defaults);
};

// The editor window of one recording folder: the player, the controls, the inspector column and
// the footer, with the export sheet. Shown, it loads the recording and then checks edit.json
// once a second, so that changes made on disk (by an agent, say) reach the open editor; a load
// that failed is tried again when edit.json changes. Closing it stops the model. Undo and Redo
// of the Edit menu undo the model's commits.
class PreviewWindow : public QMainWindow {
  Q_OBJECT

 public:
  enum class MainArea { loading, editor, failed };

  static constexpr int pollIntervalMs = 1000;
  static constexpr int minimumWidthWithInspector = 1020;
  static constexpr int minimumWidthWithoutInspector = 720;
  static constexpr int minimumWindowHeight = 560;

  explicit PreviewWindow(std::filesystem::path recordingFolder, QWidget* parent = nullptr);
  PreviewWindow(std::filesystem::path recordingFolder, PreviewWindowServices services,
                QWidget* parent = nullptr);
  ~PreviewWindow() override;

  PreviewModel& model() const { return *model_; }
  RecordingExport& exportRun() const { return *export_; }
  QUndoStack& undoStack() { return undoStack_; }

  // Stored under "showsInspector" (true when absent) and shared by every editor window.
  bool showsInspector() const;
  void setShowsInspector(bool shown);

  // Opens the export sheet (once a player exists), after committing what is pending.
  void openExport();
  bool showsExportSheet() const;
  ExportSheet* exportSheet() const { return sheet_; }

  MainArea mainArea() const;
  PlayerView* playerView() const { return player_; }
  EditorControls* controls() const { return controls_; }
  EditorFooter* footer() const { return footer_; }
  EditorInspector* inspector() const { return inspector_; }
  QLabel* failureMessageLabel() const { return failureMessage_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildMenus();
  void startLoad();
  void loadFinished();
  Task<void> poll();
  void startExport();
  void updateMainArea();
  void updateAspectRatio();
  void updateInspector();
  // The inspector and the timeline take no changes while the edit cannot be saved.
  void updateEditable();
  void stopAll();

  PreviewWindowServices services_;
  platform::UserDefaults* defaults_ = nullptr;
  ShortcutStore* shortcuts_ = nullptr;
  QUndoStack undoStack_;
  PlayerView* player_ = nullptr;
  std::unique_ptr<PreviewModel> model_;
  std::unique_ptr<RecordingExport> export_;
  QStackedWidget* mainArea_ = nullptr;
  QWidget* loadingPage_ = nullptr;
  QWidget* failedPage_ = nullptr;
  QWidget* editorPage_ = nullptr;
  QLabel* failureMessage_ = nullptr;
  InspectorColumn* inspectorColumn_ = nullptr;
  EditorInspector* inspector_ = nullptr;
  EditorControls* controls_ = nullptr;
  EditorFooter* footer_ = nullptr;
  QPointer<ExportSheet> sheet_;

  bool started_ = false;
  bool closed_ = false;
  bool polling_ = false;
  QTimer poll_;
  // What edit.json held when the last load failed; a change of it tries the load again.
  std::optional<EditFileRead> failedEditFile_;
};

}  // namespace brimlet
