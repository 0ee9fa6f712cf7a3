#pragma once

#include <QObject>

class QAction;
class QWidget;

namespace brimlet {

class PreviewModel;
class ShortcutActions;
class ShortcutStore;
namespace platform {
class UserDefaults;
}

// The editor's keyboard commands that have no button: add, split and delete a block, deselect,
// and the four steps. They live on the controls' ShortcutActions, so they act while the editor
// window is active and its controls are shown.
class EditorKeys : public QObject {
  Q_OBJECT

 public:
  // Length of a step and of a big step, in seconds, when the defaults hold none.
  static constexpr double defaultStep = 1.0 / 60.0;
  static constexpr double defaultBigStep = 1.0;

  EditorKeys(PreviewModel& model, ShortcutActions& actions, ShortcutStore& store,
             platform::UserDefaults& defaults, QObject* parent = nullptr);

  // Adds or splits a block in the selected lane; nothing without one.
  static void addBlock(PreviewModel& model);
  static void splitBlock(PreviewModel& model);

  // "arrowStep" and "shiftArrowStep", read when a key runs.
  double step() const;
  double bigStep() const;

 private:
  PreviewModel& model_;
  ShortcutStore& store_;
  platform::UserDefaults& defaults_;
};

}  // namespace brimlet
