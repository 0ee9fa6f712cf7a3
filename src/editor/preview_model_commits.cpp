// Live edits, commits with undo, the render-plan update, the preview rebuild after a change of
// cuts or speed-ups, and taking over an edit.json changed on disk.

#include <QCoreApplication>
#include <QTimer>
#include <QUndoStack>
#include <algorithm>
#include <exception>

#include "base/main_thread.h"
#include "editor/edit_file.h"
#include "editor/edit_undo_command.h"
#include "editor/preview_model.h"
#include "platform/atomic_file.h"

namespace brimlet {

namespace {

double effectiveVolume(const std::optional<double>& volume) {
  return std::clamp(volume.value_or(1.0), 0.0, 1.0);
}

// Whether the sound mix of `a` and `b` can differ, for the same cuts and speed-ups.
bool soundDiffers(const RecordingEdit& a, const RecordingEdit& b) {
  const bool clickA = a.cursor ? a.cursor->clickSound : false;
  const bool clickB = b.cursor ? b.cursor->clickSound : false;
  const double clickVolumeA = a.cursor ? a.cursor->clickVolume : CursorStyle().clickVolume;
  const double clickVolumeB = b.cursor ? b.cursor->clickVolume : CursorStyle().clickVolume;
  return a.audioSpans != b.audioSpans || clickA != clickB || clickVolumeA != clickVolumeB ||
         effectiveVolume(a.systemVolume) != effectiveVolume(b.systemVolume) ||
         effectiveVolume(a.microphoneVolume) != effectiveVolume(b.microphoneVolume);
}

}  // namespace

void PreviewModel::setUndoStack(QUndoStack* stack) { undoStack_ = stack; }

void PreviewModel::applyLive(RecordingEdit next) {
  const bool timeChanged = next.speedSpans != edit_.speedSpans;
  if (mixer_ && soundDiffers(edit_, next) && player_) {
    if (const std::shared_ptr<PreviewItem> item = player_->currentItem()) {
      item->setAudioMix(audioMixFor(next));
    }
  }
  // During an interaction the composition keeps its cuts and speed-ups until the commit.
  if (timeChanged && !isInteracting()) {
    QMetaObject::invokeMethod(this, &PreviewModel::rebuildPreview, Qt::QueuedConnection);
  }
  setEdit(std::move(next));
  dropStaleSelections();
  updatePlaybackEnd();
  scheduleRender();
}

std::optional<media::AudioMix> PreviewModel::audioMixFor(const RecordingEdit& edit) const {
  if (!mixer_) return std::nullopt;
  // The item's composition is cut for its own speed blocks; curves mapped through other ones
  // would be heard at the wrong times.
  RecordingEdit heard = edit;
  heard.speedSpans = itemSpeedSpans_;
  return mixer_->makeAudioMix(heard, duration_);
}

void PreviewModel::commit(RecordingEdit edit) {
  BRIMLET_ASSERT_MAIN_THREAD();
  flushPendingChanges();
  commitEdit(edit);
}

bool PreviewModel::commitEdit(const RecordingEdit& next) {
  RecordingEdit before = edit_;
  if (next == before) return false;
  RecordingEdit written = next;

  // Someone else may have changed the file since this model last read or wrote it: keep their
  // change where ours leaves it alone, as an undo step of its own. While a write of ours is under
  // way the file is ours.
  const EditFileRead file =
      savesUnderWay_ > 0 ? EditFileRead{knownEditData_, std::nullopt} : readEditFile(bundle_);
  if (!file.error && file.bytes != knownEditData_) {
    std::optional<RecordingEdit> outside;
    if (!file.bytes) {
      outside = RecordingEdit();
    } else {
      try {
        outside = RecordingEdit::decodeJSON(*file.bytes);
        // Before a load the take's length is not known; nothing may be cut to it then.
        if (duration_ > 0) outside = normalizedEditFromDisk(std::move(*outside), duration_);
      } catch (const RecordingEditError& error) {
        // Not an edit: ours replaces it. A newer version is an edit this build cannot write.
        if (error.kind() == RecordingEditError::Case::newerVersion) {
          knownEditData_ = file.bytes;
          setEditError(std::string(error.what()));
          setEditReadOnly(true);
        }
      }
    }
    if (outside) {
      try {
        written = mergeEdits(before, next, *outside);
      } catch (const RecordingEditError&) {
        written = next;
      }
      if (!(*outside == before)) registerUndo(before, *outside);
      before = *outside;
      // Taken over: should the write fail, the next poll does not take it over again.
      knownEditData_ = file.bytes;
    }
  }

  if (editReadOnly_) return false;
  applyLive(written);
  writeEdit(written);
  if (!(written == before)) registerUndo(before, written);
  return true;
}

void PreviewModel::writeEdit(const RecordingEdit& edit) {
  if (editReadOnly_) return;
  ++editWrites_;
  std::string bytes;
  try {
    bytes = RecordingEdit::encodeJSON(edit);
  } catch (const std::exception& error) {
    setEditError("The edit could not be saved: " + std::string(error.what()));
    return;
  }
  saveEdit(std::move(bytes), editWrites_);
}

Task<void> PreviewModel::saveEdit(std::string bytes, std::uint64_t write) {
  ++savesUnderWay_;
  // The write and its fsync run on a worker; writes of this file land in the order they were
  // asked for, and one that a newer write overtook is skipped. A write under way when the model
  // goes still lands.
  auto saving =
      inBackground(this, [lane = editFileLane_, file = bundle_.editFile(), bytes, write]() {
        std::optional<std::string> failure;
        const std::lock_guard lock(lane->mutex);
        if (write <= lane->written) return failure;
        try {
          platform::writeFileAtomically(file, bytes);
        } catch (const std::exception& error) {
          failure = error.what();
        }
        lane->written = write;
        return failure;
      });
  const std::optional<std::string> failure = co_await saving;
  --savesUnderWay_;
  // Only the newest write tells what the file holds.
  if (write == editWrites_) {
    if (failure) {
      setEditError("The edit could not be saved: " + *failure);
    } else {
      knownEditData_ = std::move(bytes);
      setEditError(std::nullopt);
    }
  }
  if (savesUnderWay_ == 0) emit editSaved();
}

void PreviewModel::registerUndo(const RecordingEdit& before, const RecordingEdit& after) {
  if (undoStack_) undoStack_->push(new EditUndoCommand(this, before, after));
}

void PreviewModel::applyUndoStep(const RecordingEdit& edit) {
  // Reached only through the stack's own actions while a gesture is open (undo() commits it
  // first): the unsaved live change is dropped rather than committed later on top of the undo.
  ++colorCommitGeneration_;
  if (editBeforeInteraction_) {
    edit_ = *editBeforeInteraction_;
    editBeforeInteraction_.reset();
  }
  if (edit == edit_) return;
  applyLive(edit);
  writeEdit(edit);
}

void PreviewModel::endInteraction() {
  ++colorCommitGeneration_;
  if (!editBeforeInteraction_) return;
  RecordingEdit before = std::move(*editBeforeInteraction_);
  editBeforeInteraction_.reset();
  const RecordingEdit live = edit_;
  // Back to the start of the gesture without telling anyone: the commit shows the live edit
  // again at once.
  edit_ = before;
  if (!commitEdit(live)) {
    // Not taken: the gesture's start is shown again.
    edit_ = live;
    applyLive(std::move(before));
  }
}

void PreviewModel::flushPendingChanges() { endInteraction(); }

void PreviewModel::undo() {
  flushPendingChanges();
  // A change on disk not yet taken over comes first, so that undo never overwrites it.
  reloadEditIfChanged();
  if (undoStack_ && !editReadOnly_) undoStack_->undo();
}

void PreviewModel::redo() {
  flushPendingChanges();
  reloadEditIfChanged();
  if (undoStack_ && !editReadOnly_) undoStack_->redo();
}

RecordingEdit PreviewModel::beginLiveChange(InteractionKind kind) {
  // One interaction at a time: a change of another kind first commits the open one, so that
  // neither starts from the other's snapshot nor is committed by the other's end.
  if (editBeforeInteraction_ && interactionKind_ != kind) endInteraction();
  if (!editBeforeInteraction_) {
    editBeforeInteraction_ = edit_;
    interactionKind_ = kind;
  }
  return *editBeforeInteraction_;
}

void PreviewModel::startColorCommit() {
  const std::uint64_t generation = ++colorCommitGeneration_;
  auto fire = [self = QPointer<PreviewModel>(this), generation] {
    if (self && self->colorCommitGeneration_ == generation) self->endInteraction();
  };
  if (services_.startDelay) {
    services_.startDelay(colorCommitDelayMs, std::move(fire));
  } else {
    QTimer::singleShot(colorCommitDelayMs, Qt::PreciseTimer, this, std::move(fire));
  }
}

void PreviewModel::reloadEditIfChanged() {
  // A write of ours under way: the file holds nothing of anyone else's yet that the next poll
  // would not see.
  if (!player_ || isInteracting() || savesUnderWay_ > 0) return;
  takeOverEditFile(readEditFile(bundle_));
}

Task<void> PreviewModel::pollEditFile() {
  if (!player_ || isInteracting() || savesUnderWay_ > 0) co_return;
  // What the model writes meanwhile is newer than what the read finds.
  const std::uint64_t writes = editWrites_;
  auto reading = inBackground(this, [bundle = bundle_] { return readEditFile(bundle); });
  const EditFileRead file = co_await reading;
  if (writes != editWrites_ || savesUnderWay_ > 0 || !player_ || isInteracting()) co_return;
  takeOverEditFile(file);
}

void PreviewModel::takeOverEditFile(const EditFileRead& file) {
  if (file.error) {
    // Only a missing file means the edit was removed.
    setEditError(file.error);
    return;
  }
  if (file.bytes == knownEditData_) return;
  knownEditData_ = file.bytes;
  RecordingEdit next;
  if (file.bytes) {
    try {
      next = normalizedEditFromDisk(RecordingEdit::decodeJSON(*file.bytes), duration_);
    } catch (const RecordingEditError& error) {
      setEditError(std::string(error.what()));
      setEditReadOnly(error.kind() == RecordingEditError::Case::newerVersion);
      return;
    }
  }
  setEditReadOnly(false);
  const RecordingEdit before = edit_;
  applyLive(next);
  if (!(before == next)) registerUndo(before, next);
  setEditError(std::nullopt);
}

void PreviewModel::setEditReadOnly(bool on) {
  if (editReadOnly_ == on) return;
  editReadOnly_ = on;
  emit editReadOnlyChanged();
}

void PreviewModel::scheduleRender() {
  needsRender_ = true;
  if (!renderRunning_) runRenderLoop();
}

Task<void> PreviewModel::runRenderLoop() {
  while (needsRender_ && box_) {
    renderRunning_ = true;
    needsRender_ = false;
    const std::shared_ptr<RenderPlanBox> box = box_;
    using Outcome = std::pair<std::shared_ptr<const RenderPlan>, std::string>;
    auto updating = inBackground(this, WorkPoolName::preview, [box, edit = edit_] {
      Outcome outcome;
      try {
        outcome.first = std::make_shared<const RenderPlan>(box->plan()->applyingEdit(edit));
      } catch (const std::exception& error) {
        outcome.second = error.what();
      }
      return outcome;
    });
    const Outcome updated = co_await updating;
    if (!updated.first) {
      setErrorMessage(updated.second);
      continue;
    }
    box->replace(updated.first);
    // A plan for a box replaced meanwhile is built again for the new one.
    if (box == box_) {
      applyRenderSettings(*updated.first->settings());
    } else {
      needsRender_ = true;
    }
  }
  renderRunning_ = false;
}

void PreviewModel::applyRenderSettings(const RenderSettings& settings) {
  if (!player_) return;
  const std::shared_ptr<PreviewItem> item = player_->currentItem();
  if (!item) return;
  const std::optional<PreviewVideoComposition> current = item->videoComposition();
  if (!current) return;
  const PreviewVideoComposition wanted = PreviewVideoComposition::forSettings(settings);
  // While playing, the compositor takes the new plan at the next frame by itself.
  if (*current == wanted && player_->rate() != 0) return;
  item->setVideoComposition(wanted);
}

void PreviewModel::rebuildPreview() {
  if (!player_) return;
  if (rebuildRunning_) {
    rebuildAgain_ = true;
    return;
  }
  rebuildRunning_ = true;
  rebuildAgain_ = false;
  const bool wasPlaying = isPlaying_;
  player_->pause();
  const RecordingEdit edit = edit_;
  const std::uint64_t generation = loadGeneration_;
  buildPreview(
      edit, [edit, wasPlaying, generation](PreviewModel& model, std::optional<PreviewBuild> build,
                                           const std::string& failure) {
        model.rebuildRunning_ = false;
        // A preview stopped or loaded again meanwhile has no use for this one.
        if (model.loadGeneration_ != generation || !model.player_) return;
        const bool built = build.has_value();
        model.finishRebuild(std::move(build), failure, edit);
        if (built && wasPlaying) {
          model.player_->play();
          model.setIsPlaying(model.player_->rate() != 0);
        }
        // Cuts or speed-ups changed again while this one was built.
        if (model.rebuildAgain_ ||
            (built && edit.speedSpans != model.edit_.speedSpans && !model.isInteracting())) {
          model.rebuildPreview();
        }
      });
}

void PreviewModel::finishRebuild(std::optional<PreviewBuild> build, const std::string& failure,
                                 const RecordingEdit& builtFor) {
  if (!build) {
    // The player stays paused on its old item.
    setErrorMessage(failure);
    return;
  }
  // The message of an earlier failed rebuild no longer holds.
  setErrorMessage(std::nullopt);
  box_ = build->box;
  mixer_ = build->mixer;
  playerMap_ = TimeMap(builtFor.speedSpans, duration_);
  itemSpeedSpans_ = builtFor.speedSpans;
  // The edit may have moved on while the preview was built.
  if (!(builtFor == edit_)) scheduleRender();
  build->item->setAudioMix(audioMixFor(edit_));
  // The new item reports its own start at once; the playhead goes back to
  // where it was.
  const double resumeAt = currentTime_;
  player_->replaceCurrentItem(build->item);
  installEndObserver(build->item);
  updatePlaybackEnd();
  const TrimRange range = trimRange();
  seek(std::clamp(resumeAt, range.start, range.end));
}

}  // namespace brimlet
