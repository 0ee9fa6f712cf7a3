#include "library/recording_item_actions.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "capture/recording_controller.h"
#include "model/app_settings.h"
#include "platform/desktop.h"

namespace brimlet {

namespace {

bool confirmTrashWithDialog(QWidget* parent, const RecentRecording& recording) {
  QMessageBox box(parent);
  box.setIcon(QMessageBox::Warning);
  box.setWindowTitle(RecordingItemActions::trashTitle(recording));
  box.setText(RecordingItemActions::trashTitle(recording));
  box.setInformativeText(RecordingItemActions::trashMessage());
  QPushButton* move = box.addButton(QStringLiteral("Move to Trash"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  box.exec();
  return box.clickedButton() == move;
}

}  // namespace

RecordingItemActions::RecordingItemActions(RecordingController& controller, EditAction edit,
                                           QWidget* dialogParent)
    : QObject(dialogParent),
      controller_(controller),
      edit_(std::move(edit)),
      dialogParent_(dialogParent),
      confirmTrash_(confirmTrashWithDialog) {}

Task<void> RecordingItemActions::rescanLibrary() {
  auto scanning = controller_.rescanRecents();
  co_await scanning;
  emit rescanned();
}

bool RecordingItemActions::exportRunning() const {
  return controller_.recordingExport().progress().has_value();
}

void RecordingItemActions::fillItemMenu(QMenu& menu, const RecentRecording& recording) {
  connect(menu.addAction(QStringLiteral("Edit")), &QAction::triggered, this,
          [this, recording] { edit(recording); });
  QAction* exportAction = menu.addAction(QStringLiteral("Export\u2026"));
  exportAction->setEnabled(!exportRunning());
  connect(exportAction, &QAction::triggered, this,
          [this, recording] { exportRecording(recording); });
  connect(menu.addAction(QStringLiteral("Show in File Manager")), &QAction::triggered, this,
          [this, recording] { reveal(recording); });
  menu.addSeparator();
  if (controller_.isOpenedRecording(recording.folder)) {
    connect(menu.addAction(QStringLiteral("Remove from List")), &QAction::triggered, this,
            [this, recording] { removeFromList(recording); });
  }
  connect(menu.addAction(QStringLiteral("Move to Trash\u2026")), &QAction::triggered, this,
          [this, recording] {
            QTimer::singleShot(0, this, [this, recording] { askToTrash(recording); });
          });
}

void RecordingItemActions::edit(const RecentRecording& recording) {
  if (edit_) edit_(recording.folder);
}

void RecordingItemActions::exportRecording(const RecentRecording& recording) {
  // The save dialog is modal: open it after the click has returned.
  QTimer::singleShot(0, this, [this, folder = recording.folder] {
    controller_.recordingExport().exportRecording(folder);
  });
}

void RecordingItemActions::reveal(const RecentRecording& recording) {
  platform::revealInFileManager(recording.folder);
}

void RecordingItemActions::removeFromList(const RecentRecording& recording) {
  controller_.settings().forgetOpenedRecording(recording.folder);
  rescanLibrary();
}

void RecordingItemActions::askToTrash(const RecentRecording& recording) {
  if (confirmTrash_ && confirmTrash_(dialogParent_, recording)) {
    const bool moved = controller_.moveToTrash(recording.folder);
    emit trashed(moved
                     ? QString()
                     : QString::fromStdString(controller_.errorMessage().value_or(std::string())));
  }
}

QString RecordingItemActions::trashTitle(const RecentRecording& recording) {
  return QStringLiteral("Move \u201C") + QString::fromStdString(recording.name) +
         QStringLiteral("\u201D to the Trash?");
}

QString RecordingItemActions::trashMessage() {
  return QStringLiteral(
      "The recording and its edits go to the Trash. You can put it back from there.");
}

}  // namespace brimlet
