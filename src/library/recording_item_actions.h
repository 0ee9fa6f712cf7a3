#pragma once

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "base/async_task.h"
#include "model/recent_recording.h"

class QMenu;
class QWidget;

namespace brimlet {

class RecordingController;

// What the user can do with one listed recording, from its item menu or its
// hover buttons: open it in the editor, export it, show it in the file
// manager, forget an opened one, or move it to the Trash after asking. The
// library page and the record page's last recording share one set. Main
// thread only.
class RecordingItemActions : public QObject {
  Q_OBJECT

 public:
  using EditAction = std::function<void(const std::filesystem::path& recordingFolder)>;
  // Asks whether a recording goes to the Trash: true to move it.
  using TrashConfirmation = std::function<bool(QWidget* parent, const RecentRecording&)>;

  // `controller` must outlive the actions. `dialogParent` carries the
  // trash confirmation.
  RecordingItemActions(RecordingController& controller, EditAction edit, QWidget* dialogParent);

  // Default: a modal confirmation dialog.
  void setTrashConfirmation(TrashConfirmation confirm) { confirmTrash_ = std::move(confirm); }

  // Reads the library folders and the opened recordings anew into the
  // controller's recents, on a worker thread, then emits rescanned(). The
  // controller keeps the newest of overlapping scans, whoever asked for
  // them.
  Task<void> rescanLibrary();

  // Fills `menu` with the item menu of `recording`: "Edit", "Export…"
  // (disabled while any export runs), "Show in File Manager", a separator,
  // "Remove from List" (only for a recording opened from elsewhere) and
  // "Move to Trash…".
  void fillItemMenu(QMenu& menu, const RecentRecording& recording);
  void edit(const RecentRecording& recording);
  // Opens the export's save dialog after the click has returned.
  void exportRecording(const RecentRecording& recording);
  void reveal(const RecentRecording& recording);
  // Forgets the opened recording and rescans; the folder stays on disk.
  void removeFromList(const RecentRecording& recording);
  // Asks first; moves the folder only when confirmed, then emits trashed().
  void askToTrash(const RecentRecording& recording);

  bool exportRunning() const;

  // The confirmation dialog's texts.
  static QString trashTitle(const RecentRecording& recording);
  static QString trashMessage();

 signals:
  void rescanned();
  // A confirmed move to the Trash ended: `failure` is the message of one that
  // failed (also the controller's errorMessage), empty when it was moved.
  void trashed(const QString& failure);

 private:
  RecordingController& controller_;
  EditAction edit_;
  QWidget* dialogParent_;
  TrashConfirmation confirmTrash_;
};

}  // namespace brimlet
