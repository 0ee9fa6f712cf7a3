#pragma once

#include <QDialog>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>
#include <vector>

class QAction;

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brimlet {

class LookPresetStore;
class PlainHandButton;
class PreviewModel;
struct LookPreset;

// The Presets section's content: the saved looks of the store, each marked when the take
// already wears it, given to the take with one press, and with a menu to make it the default,
// overwrite it with the take's look, rename or delete it; then the button that saves the take's
// look under a name. The looks belong to the store and reach the take only through the model;
// the section keeps nothing but the naming dialog's state.
class PresetsSection : public QWidget {
  Q_OBJECT

 public:
  // What the naming dialog does: save the take's look as a new look, or rename the look `id`.
  struct Naming {
    bool isNew = true;
    QUuid id;
  };

  class ApplyHint;

  struct Row {
    QUuid id;
    QWidget* widget = nullptr;
    PlainHandButton* apply = nullptr;
    QLabel* mark = nullptr;
    QLabel* name = nullptr;
    QLabel* format = nullptr;
    QLabel* badge = nullptr;
    QToolButton* more = nullptr;
    // The apply button's hint, the badge's while the pointer is on the badge.
    ApplyHint* applyHint = nullptr;
    QAction* setDefault = nullptr;
    QAction* update = nullptr;
    QAction* rename = nullptr;
    QAction* remove = nullptr;
    bool matches = false;
  };

  PresetsSection(PreviewModel& model, LookPresetStore& presets, QWidget* parent = nullptr);

  const std::vector<Row>& rows() const { return rows_; }
  QLabel* emptyNote() const { return emptyNote_; }
  QPushButton* saveButton() const { return save_; }

  // Opens the naming dialog to save the take's look, with an empty name.
  void startSaving();
  // Opens the naming dialog to rename the look `id`, with its current name.
  void startRenaming(const QUuid& id);
  const std::optional<Naming>& naming() const { return naming_; }
  // The open naming dialog and its parts; null while it is closed.
  QDialog* namingDialog() const { return dialog_; }
  QLineEdit* nameField() const { return dialog_ ? nameField_ : nullptr; }
  QPushButton* dialogSaveButton() const { return dialog_ ? dialogSave_ : nullptr; }
  QPushButton* dialogCancelButton() const { return dialog_ ? dialogCancel_ : nullptr; }

 private:
  void refresh();
  void rebuildRows();
  Row makeRow(const LookPreset& preset);
  void openNaming(Naming naming, const QString& name);
  void saveNaming();

  PreviewModel& model_;
  LookPresetStore& presets_;
  QLabel* emptyNote_;
  QVBoxLayout* rowsLayout_;
  QPushButton* save_;
  std::vector<Row> rows_;
  std::optional<Naming> naming_;
  QString name_;
  QPointer<QDialog> dialog_;
  // Parts of dialog_, valid while it is.
  QLineEdit* nameField_ = nullptr;
  QPushButton* dialogSave_ = nullptr;
  QPushButton* dialogCancel_ = nullptr;
};

}  // namespace brimlet
