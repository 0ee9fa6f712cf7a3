#include "editor/edit_undo_command.h"

#include "editor/preview_model.h"

namespace brimlet {

EditUndoCommand::EditUndoCommand(PreviewModel* model, RecordingEdit before, RecordingEdit after)
    : model_(model), before_(std::move(before)), after_(std::move(after)) {}

void EditUndoCommand::undo() {
  if (model_) model_->applyUndoStep(before_);
}

void EditUndoCommand::redo() {
  // QUndoStack::push calls redo once; the change it records is already in effect then.
  if (!pushed_) {
    pushed_ = true;
    return;
  }
  if (model_) model_->applyUndoStep(after_);
}

}  // namespace brimlet
