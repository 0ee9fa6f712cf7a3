#include "editor-ui/inspector/presets_section.h"

#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "editor-ui/inspector/hint_text.h"
#include "editor-ui/inspector/inspector_style.h"
#include "editor/preview_model.h"
#include "model/look_preset_store.h"
#include "model/output_format.h"
#include "ui/elided_label.h"
#include "ui/hand_cursor.h"
#include "ui/hover_hint.h"
#include "ui/palette_colors.h"
#include "ui/plain_hand_button.h"
#include "ui/symbols.h"

namespace brimlet {

namespace {

constexpr int markSize = 16;

const QString badgeHint = QStringLiteral("New recordings start with this look");

}  // namespace

// The apply button takes the pointer over its whole area, the "Default" badge included, so the
// badge cannot hover by itself: the button shows the badge's hint while the pointer rests on the
// badge and its own hint elsewhere, each after the usual hover delay.
class PresetsSection::ApplyHint : public QObject {
 public:
  ApplyHint(PlainHandButton* apply, QLabel* badge)
      : QObject(apply), apply_(apply), badge_(badge), hint_(hoverHint(apply, QString())) {
    apply->installEventFilter(this);
  }

  void setButtonText(const QString& text) {
    buttonText_ = text;
    setHintText(*hint_, overBadge_ ? badgeHint : buttonText_);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != apply_) return false;
    switch (event->type()) {
      case QEvent::HoverEnter:
      case QEvent::HoverMove:
        point(static_cast<QHoverEvent*>(event)->position().toPoint());
        break;
      case QEvent::HoverLeave:
        overBadge_ = false;
        hint_->setText(buttonText_);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void point(QPoint position) {
    const bool over = badge_->isVisible() && badge_->geometry().contains(position);
    if (over == overBadge_) return;
    overBadge_ = over;
    hint_->setText(over ? badgeHint : buttonText_);
    // The pointer went to the other part: the bubble of the part it left goes, and the new
    // part's hint waits the hover delay afresh.
    hint_->hoverChanged(false);
    hint_->hoverChanged(true);
  }

  PlainHandButton* apply_;
  QLabel* badge_;
  HoverHint* hint_;
  QString buttonText_;
  bool overBadge_ = false;
};

namespace {

// The "Default" capsule.
QLabel* makeBadge(QWidget* parent) {
  auto* badge = new QLabel(QStringLiteral("Default"), parent);
  QFont font = captionFont();
  font.setPointSizeF(font.pointSizeF() * 0.9);
  font.setWeight(QFont::Medium);
  badge->setFont(font);
  const QColor text = secondaryTextColor(badge->palette());
  QColor fill = badge->palette().color(QPalette::WindowText);
  fill.setAlphaF(0.08f);
  const int radius = (badge->fontMetrics().height() + 2) / 2;
  badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: %2; "
                                      "border-radius: %3px; padding: 1px 6px; }")
                           .arg(text.name(QColor::HexArgb), fill.name(QColor::HexArgb))
                           .arg(radius));
  return badge;
}

}  // namespace

PresetsSection::PresetsSection(PreviewModel& model, LookPresetStore& presets, QWidget* parent)
    : QWidget(parent), model_(model), presets_(presets) {
  QVBoxLayout* column = makeColumn(this, 12);
  emptyNote_ = makeNote(QStringLiteral("Save this take's look (format, background, frame, cursor, "
                                       "webcam, keystrokes) to use it on other takes."),
                        calloutFont(), this);
  column->addWidget(emptyNote_);

  auto* rows = new QWidget(this);
  rows->setMinimumWidth(inspectorContentWidth());
  rowsLayout_ = makeColumn(rows, 8);
  rowsLayout_->setAlignment(Qt::AlignTop);
  column->addWidget(rows);

  save_ = new QPushButton(QStringLiteral("Save Current Look…"), this);
  save_->setFont(captionFont());
  handCursor(save_);
  hoverHint(save_, QStringLiteral("Saves format, background, frame, cursor, webcam and keystroke "
                                  "look under a name"));
  connect(save_, &QPushButton::clicked, this, &PresetsSection::startSaving);
  column->addWidget(save_, 0, Qt::AlignLeft);

  connect(&presets_, &LookPresetStore::presetsChanged, this, &PresetsSection::refresh);
  connect(&presets_, &LookPresetStore::defaultIDChanged, this, &PresetsSection::refresh);
  connect(&model_, &PreviewModel::editChanged, this, &PresetsSection::refresh);
  refresh();
}

PresetsSection::Row PresetsSection::makeRow(const LookPreset& preset) {
  Row row;
  row.id = preset.id;
  row.widget = new QWidget(rowsLayout_->parentWidget());
  auto* line = new QHBoxLayout(row.widget);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);

  row.apply = new PlainHandButton(row.widget);
  row.apply->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  row.apply->setFont(calloutFont());
  auto* label = new QHBoxLayout(row.apply);
  label->setContentsMargins(0, 2, 0, 2);
  label->setSpacing(6);
  row.mark = new QLabel(row.apply);
  row.mark->setFixedSize(markSize, markSize);
  label->addWidget(row.mark);
  row.name = new ElidedLabel(row.apply);
  row.name->setFont(calloutFont());
  // The name gives way first when the row is short.
  row.name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  label->addWidget(row.name);
  row.format = new QLabel(row.apply);
  row.format->setFont(captionFont());
  useSecondaryText(row.format);
  label->addWidget(row.format);
  label->addStretch(1);
  row.badge = makeBadge(row.apply);
  label->addWidget(row.badge);
  row.applyHint = new ApplyHint(row.apply, row.badge);
  const QUuid id = preset.id;
  connect(row.apply, &QAbstractButton::clicked, this, [this, id] {
    const auto& looks = presets_.presets();
    const auto look = std::find_if(looks.begin(), looks.end(),
                                   [&](const LookPreset& candidate) { return candidate.id == id; });
    if (look != looks.end()) model_.applyPreset(*look);
  });
  line->addWidget(row.apply, 1);

  row.more = new QToolButton(row.widget);
  row.more->setIcon(symbolIcon("ellipsis.circle"));
  row.more->setAutoRaise(true);
  row.more->setPopupMode(QToolButton::InstantPopup);
  row.more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
  row.more->setAccessibleName(QStringLiteral("More"));
  handCursor(row.more);
  hoverHint(row.more, QStringLiteral("More: set as default for new recordings, rename, delete"));
  auto* menu = new QMenu(row.more);
  row.setDefault = menu->addAction(QString());
  connect(row.setDefault, &QAction::triggered, this, [this, id] {
    presets_.setDefaultID(presets_.defaultID() == id ? std::nullopt : std::optional(id));
    presets_.save();
  });
  row.update = menu->addAction(QStringLiteral("Update to This Look"));
  connect(row.update, &QAction::triggered, this, [this, id] { model_.updatePreset(id); });
  row.rename = menu->addAction(QStringLiteral("Rename…"));
  connect(row.rename, &QAction::triggered, this, [this, id] { startRenaming(id); });
  menu->addSeparator();
  row.remove = menu->addAction(QStringLiteral("Delete"));
  connect(row.remove, &QAction::triggered, this, [this, id] { presets_.deletePreset(id); });
  row.more->setMenu(menu);
  line->addWidget(row.more);
  return row;
}

void PresetsSection::rebuildRows() {
  for (Row& row : rows_) {
    // A row's own menu may be what removed it: it goes once that menu has returned.
    row.widget->hide();
    row.widget->deleteLater();
  }
  rows_.clear();
  for (const LookPreset& preset : presets_.presets()) {
    rows_.push_back(makeRow(preset));
    rowsLayout_->addWidget(rows_.back().widget);
  }
}

void PresetsSection::refresh() {
  const std::vector<LookPreset>& looks = presets_.presets();
  const bool sameRows =
      std::equal(looks.begin(), looks.end(), rows_.begin(), rows_.end(),
                 [](const LookPreset& look, const Row& row) { return look.id == row.id; });
  if (!sameRows) rebuildRows();
  emptyNote_->setVisible(looks.empty());
  rowsLayout_->parentWidget()->setVisible(!looks.empty());

  const QColor accent = accentColor(palette());
  const QColor secondary = secondaryTextColor(palette());
  const qreal scale = devicePixelRatioF();
  for (std::size_t i = 0; i < looks.size(); ++i) {
    const LookPreset& look = looks[i];
    Row& row = rows_[i];
    row.matches = look.matchesEdit(model_.edit());
    const bool isDefault = presets_.defaultID() == look.id;
    const QIcon mark =
        row.matches ? symbolIcon("checkmark.circle.fill", accent) : symbolIcon("circle", secondary);
    QPixmap picture = mark.pixmap(QSize(markSize, markSize), scale);
    row.mark->setPixmap(picture);
    row.name->setText(QString::fromStdString(look.name));
    row.format->setText(displayName(look.format));
    row.badge->setVisible(isDefault);
    row.apply->setAccessibleName(QString::fromStdString(look.name));
    row.applyHint->setButtonText(row.matches ? QStringLiteral("This take has this look")
                                             : QStringLiteral("Give this take this look"));
    row.setDefault->setText(isDefault ? QStringLiteral("Unset as Default")
                                      : QStringLiteral("Set as Default"));
    row.update->setEnabled(!row.matches);
  }
}

void PresetsSection::startSaving() { openNaming({true, {}}, QString()); }

void PresetsSection::startRenaming(const QUuid& id) {
  const auto& looks = presets_.presets();
  const auto look = std::find_if(looks.begin(), looks.end(),
                                 [&](const LookPreset& candidate) { return candidate.id == id; });
  if (look == looks.end()) return;
  openNaming({false, id}, QString::fromStdString(look->name));
}

void PresetsSection::openNaming(Naming naming, const QString& name) {
  if (dialog_) dialog_->close();
  naming_ = naming;
  name_ = name;

  auto* dialog = new QDialog(window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(naming.isNew ? QStringLiteral("Save Current Look")
                                      : QStringLiteral("Rename Look"));
  auto* column = new QVBoxLayout(dialog);
  auto* title = new QLabel(dialog->windowTitle(), dialog);
  title->setFont(sectionTitleFont());
  column->addWidget(title);
  nameField_ = new QLineEdit(name_, dialog);
  nameField_->setPlaceholderText(QStringLiteral("Name"));
  nameField_->setAccessibleName(QStringLiteral("Name"));
  nameField_->setMinimumWidth(260);
  nameField_->selectAll();
  connect(nameField_, &QLineEdit::textChanged, this, [this](const QString& text) { name_ = text; });
  column->addWidget(nameField_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  dialogCancel_ = new QPushButton(QStringLiteral("Cancel"), dialog);
  dialogSave_ = new QPushButton(QStringLiteral("Save"), dialog);
  // Return presses Save; Escape cancels.
  dialogSave_->setDefault(true);
  buttons->addWidget(dialogCancel_);
  buttons->addWidget(dialogSave_);
  column->addLayout(buttons);
  connect(dialogCancel_, &QPushButton::clicked, dialog, &QDialog::reject);
  connect(dialogSave_, &QPushButton::clicked, this, &PresetsSection::saveNaming);
  // However it closes, the dialog is over.
  connect(dialog, &QDialog::finished, this, [this, dialog] {
    if (dialog_ != dialog) return;
    naming_.reset();
    dialog_ = nullptr;
  });
  dialog_ = dialog;
  dialog->open();
  nameField_->setFocus();
}

void PresetsSection::saveNaming() {
  if (!naming_ || !dialog_) return;
  const Naming naming = *naming_;
  const std::string name = name_.toStdString();
  naming_.reset();
  QDialog* dialog = dialog_;
  dialog->accept();
  if (naming.isNew) {
    model_.saveLookAsPreset(name);
  } else {
    presets_.renamePreset(naming.id, name);
  }
}

}  // namespace brimlet
