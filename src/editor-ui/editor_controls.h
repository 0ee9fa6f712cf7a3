#pragma once

#include <QWidget>
#include <functional>

class QLabel;

namespace brimlet {

class EditorKeys;
class EditorTimeline;
class PreviewModel;
class RecordingExport;
class RoundSymbolButton;
class ShortcutActions;
class ShortcutStore;
namespace platform {
class UserDefaults;
}

// The band under the player: play/pause, loop, the time, the keyboard help (or the last export
// error) and the inspector toggle, above the timeline; the editor's keyboard commands act while
// it is shown. Keeps no state: it follows the model, the export run's error, the shortcut store
// and the window's inspector choice.
class EditorControls : public QWidget {
  Q_OBJECT

 public:
  struct InspectorBinding {
    std::function<bool()> get;
    std::function<void(bool)> set;
  };

  EditorControls(PreviewModel& model, RecordingExport& exportRun, InspectorBinding showsInspector,
                 ShortcutStore& store, platform::UserDefaults& defaults, QWidget* parent = nullptr);

  // The help line: "Space plays · ← → step · click a lane, then A adds, S splits, Backspace
  // removes" with the current combinations.
  static QString helpText(const ShortcutStore& store);

  // Reads the window's inspector choice again (after a change made elsewhere).
  void inspectorChanged();

  RoundSymbolButton* playButton() const { return play_; }
  RoundSymbolButton* loopButton() const { return loop_; }
  RoundSymbolButton* inspectorButton() const { return inspector_; }
  QLabel* timeLabel() const { return time_; }
  QLabel* helpLabel() const { return help_; }
  QLabel* errorLabel() const { return error_; }
  ShortcutActions& actions() const { return *actions_; }
  EditorTimeline* timeline() const { return timeline_; }

 private:
  void toggleLoop();
  void toggleInspector();
  void updatePlay();
  void updateLoop();
  void updateInspector();
  void updateTime();
  void updateHelp();

  PreviewModel& model_;
  RecordingExport& export_;
  InspectorBinding showsInspector_;
  ShortcutStore& store_;
  ShortcutActions* actions_ = nullptr;
  EditorKeys* keys_ = nullptr;
  RoundSymbolButton* play_ = nullptr;
  RoundSymbolButton* loop_ = nullptr;
  RoundSymbolButton* inspector_ = nullptr;
  QLabel* time_ = nullptr;
  QLabel* help_ = nullptr;
  QLabel* error_ = nullptr;
  EditorTimeline* timeline_ = nullptr;
};

}  // namespace brimlet
