#pragma once

#include <QPointer>
#include <QUndoCommand>

#include "model/recording_edit.h"

namespace brimlet {

class PreviewModel;

// One committed change of an editor model's edit on the window's undo stack: undo shows and
// saves the edit before the change, redo the edit after it. Pushing it changes nothing (the
// change is already shown and saved). Does nothing once the model is gone.
class EditUndoCommand : public QUndoCommand {
 public:
  EditUndoCommand(PreviewModel* model, RecordingEdit before, RecordingEdit after);

  void undo() override;
  void redo() override;

 private:
  QPointer<PreviewModel> model_;
  RecordingEdit before_;
  RecordingEdit after_;
  bool pushed_ = false;
};

}  // namespace brimlet
