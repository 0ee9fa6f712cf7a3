#include "settings/keyboard_page.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

#include "model/app_settings.h"
#include "platform/defaults.h"
#include "platform/keys/keyboard_layout.h"
#include "ui/global_hot_key.h"
#include "ui/hand_cursor.h"
#include "ui/hover_hint.h"
#include "ui/key_combo.h"
#include "ui/palette_colors.h"
#include "ui/plain_hand_button.h"
#include "ui/shortcut_store.h"

namespace brimlet {

namespace {

constexpr std::string_view kStepKey = "arrowStep";
constexpr std::string_view kBigStepKey = "shiftArrowStep";
constexpr std::array<double, 4> kSteps = {1.0 / 60.0, 0.1, 0.5, 1};
constexpr std::array<double, 4> kBigSteps = {1, 2, 5, 10};
constexpr int kKeyTextWidth = 90;

// A positive number of seconds under `key`, stored as a double or a whole
// number; `fallback` otherwise.
double storedSeconds(const platform::UserDefaults& defaults, std::string_view key,
                     double fallback) {
  if (const auto value = defaults.typedObject<double>(key); value && *value > 0) return *value;
  if (const auto value = defaults.typedObject<std::int64_t>(key); value && *value > 0) {
    return static_cast<double>(*value);
  }
  return fallback;
}

QComboBox* makeStepPicker(const std::array<double, 4>& values) {
  auto* picker = new QComboBox;
  for (const double value : values) picker->addItem(formatStepDuration(value), value);
  handCursor(picker);
  return picker;
}

void showStored(QComboBox* picker, double value) {
  const QSignalBlocker quiet(picker);
  int index = -1;
  for (int i = 0; i < picker->count(); ++i) {
    if (std::abs(picker->itemData(i).toDouble() - value) < 1e-9) index = i;
  }
  picker->setCurrentIndex(index);
}

// The callout size: a little smaller than the body text.
QFont calloutFont(QFont font, bool semibold) {
  font.setPointSizeF(font.pointSizeF() * 0.95);
  font.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
  return font;
}

KeyCombo combo(const char* character, std::int64_t modifiers) {
  return KeyCombo{KeyCombo::Key::character(character), KeyCombo::Modifiers{modifiers}};
}

// The combinations that cannot be changed, with what they do.
std::vector<std::pair<QString, QString>> fixedShortcutTexts() {
  using Modifiers = KeyCombo::Modifiers;
  return {
      {combo("z", Modifiers::command).displayText() + QStringLiteral("  ") +
           combo("z", Modifiers::command | Modifiers::shift).displayText(),
       QStringLiteral("Undo and redo")},
      {combo("p", Modifiers::command).displayText(), QStringLiteral("Edit the last recording")},
      {combo(",", Modifiers::command).displayText(), QStringLiteral("Settings")},
  };
}

}  // namespace

KeyCap::KeyCap(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setFont(calloutFont(font(), true));
  setContentsMargins(7, 2, 7, 2);
}

void KeyCap::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.08f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 5, 5);
    painter.fillPath(path, fill);
  }
  QLabel::paintEvent(event);
}

KeyboardPage::KeyboardPage(platform::UserDefaults& defaults, ShortcutStore& store,
                           GlobalHotKey* hotKey, QWidget* parent)
    : SettingsForm(parent), defaults_(defaults), store_(store), hotKey_(hotKey) {
  SettingsSection* editor = addSection(QStringLiteral("Editor"));
  step_ = makeStepPicker(kSteps);
  bigStep_ = makeStepPicker(kBigSteps);
  stepHint_ = editor->addRow(QStringLiteral("Step"), step_, QStringLiteral(" "));
  bigStepHint_ = editor->addRow(QStringLiteral("Big step"), bigStep_, QStringLiteral(" "));
  showStored(step_, storedSeconds(defaults_, kStepKey, defaultStep));
  showStored(bigStep_, storedSeconds(defaults_, kBigStepKey, defaultBigStep));
  connect(step_, &QComboBox::activated, this,
          [this](int index) { defaults_.set(kStepKey, step_->itemData(index).toDouble()); });
  connect(bigStep_, &QComboBox::activated, this,
          [this](int index) { defaults_.set(kBigStepKey, bigStep_->itemData(index).toDouble()); });

  SettingsSection* anyApp = addSection(QStringLiteral("From Any App"));
  addShortcutRow(anyApp, EditableShortcut::globalRecord);
  globalFooter_ = addFooter(QString());

  resetAll_ = new QPushButton(QStringLiteral("Reset All"));
  resetAll_->setFont(calloutFont(resetAll_->font(), false));
  handCursor(resetAll_);
  connect(resetAll_, &QPushButton::clicked, this, &KeyboardPage::resetAll);
  SettingsSection* inApp = addSection(QStringLiteral("In Brimlet"), resetAll_);
  for (const EditableShortcut shortcut : kInAppEditableShortcuts) addShortcutRow(inApp, shortcut);
  addFooter(
      QStringLiteral("Click a shortcut and press the new keys; Esc cancels. Record and Export need "
                     "Ctrl or Super. Reset All also restores the shortcut from any app. Add, split "
                     "and remove work on the lane outlined in the timeline."));

  SettingsSection* fixed = addSection(QStringLiteral("Fixed"));
  for (const auto& [keys, title] : fixedShortcutTexts()) fixed->addRow(title, new KeyCap(keys));

  connect(&store_, &ShortcutStore::overridesChanged, this, &KeyboardPage::refresh);
  connect(&store_, &ShortcutStore::clearedChanged, this, &KeyboardPage::refresh);
  if (hotKey_ != nullptr) {
    connect(hotKey_, &GlobalHotKey::registrationFailedChanged, this,
            &KeyboardPage::refreshGlobalFooter);
  }
  refresh();
  refreshGlobalFooter();
}

KeyboardPage::~KeyboardPage() {
  // Another page, or closing the settings, ends a capture: the application
  // gets its keys back and the hot key its grab.
  if (monitoring_) {
    qApp->removeEventFilter(this);
    if (hotKey_ != nullptr) hotKey_->resume();
  }
}

void KeyboardPage::addShortcutRow(SettingsSection* section, EditableShortcut shortcut) {
  Row row;
  auto* controls = new QWidget;
  auto* layout = new QHBoxLayout(controls);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  row.back = new PlainHandButton(controls);
  row.back->setSymbol("arrow.uturn.backward");
  row.back->setFocusPolicy(Qt::TabFocus);
  hoverHint(row.back, QStringLiteral("Back to ") + defaultCombo(shortcut).displayText());
  row.back->setAccessibleName(row.back->toolTip());
  connect(row.back, &QAbstractButton::clicked, this, [this, shortcut] { resetShortcut(shortcut); });
  layout->addWidget(row.back);
  row.key = new QPushButton(controls);
  handCursor(row.key);
  connect(row.key, &QPushButton::clicked, this,
          [this, shortcut] { toggleShortcutRecording(shortcut); });
  layout->addWidget(row.key);
  if (shortcut == EditableShortcut::globalRecord) {
    clear_ = new QPushButton(QStringLiteral("Clear"), controls);
    handCursor(clear_);
    connect(clear_, &QPushButton::clicked, this, &KeyboardPage::clearGlobalShortcut);
    layout->addWidget(clear_);
  }
  row.problem = section->addRow(title(shortcut), controls, QStringLiteral(" "));
  QPalette red = row.problem->palette();
  red.setColor(QPalette::WindowText, systemRedColor(red));
  row.problem->setPalette(red);
  rows_[shortcut] = row;
}

QString KeyboardPage::keyText(EditableShortcut shortcut) const {
  if (store_.cleared().count(rawValue(shortcut)) > 0) return QStringLiteral("None");
  return store_.combo(shortcut).displayText();
}

void KeyboardPage::refresh() {
  for (const auto& [shortcut, row] : rows_) {
    const QString keys = keyText(shortcut);
    const bool capturing = recording_ == shortcut;
    row.key->setText(capturing ? QStringLiteral("Type shortcut") : keys);
    row.key->setFont(calloutFont(font(), !capturing));
    // Room for the longest text with the button's padding around it.
    const int textWidth = std::max(kKeyTextWidth, row.key->fontMetrics().horizontalAdvance(keys));
    row.key->setMinimumWidth(textWidth + 24);
    QPalette colors = palette();
    if (capturing) colors.setColor(QPalette::ButtonText, accentColor(colors));
    row.key->setPalette(colors);
    row.key->setAccessibleName(title(shortcut) + QStringLiteral(" shortcut, ") + keys);
    row.back->setVisible(!store_.isDefault(shortcut));
    const bool troubled = problem_ && problem_->shortcut == shortcut;
    row.problem->setText(troubled ? problem_->text : QString());
    row.problem->setVisible(troubled);
  }
  clear_->setEnabled(store_.cleared().count(rawValue(EditableShortcut::globalRecord)) == 0);
  resetAll_->setEnabled(store_.hasChanges());
  stepHint_->setText(
      QStringLiteral("How far %1 and %2 move the playhead.")
          .arg(keyText(EditableShortcut::stepBack), keyText(EditableShortcut::stepForward)));
  bigStepHint_->setText(
      QStringLiteral("How far %1 and %2 move it.")
          .arg(keyText(EditableShortcut::bigStepBack), keyText(EditableShortcut::bigStepForward)));
}

void KeyboardPage::refreshGlobalFooter() {
  const bool failed = hotKey_ != nullptr && hotKey_->registrationFailed();
  QPalette colors = palette();
  colors.setColor(QPalette::WindowText,
                  failed ? systemRedColor(colors) : secondaryTextColor(colors));
  globalFooter_->setPalette(colors);
  globalFooter_->setText(
      failed ? QStringLiteral("The system refused this shortcut, probably because another app "
                              "uses it. Choose another one.")
             : QStringLiteral("Works while another app is in front, also with Brimlet only in "
                              "the system tray. Needs Ctrl, Alt or Super."));
}

void KeyboardPage::toggleShortcutRecording(EditableShortcut shortcut) {
  if (recording_ == shortcut) {
    stopRecording();
  } else {
    startRecording(shortcut);
  }
}

void KeyboardPage::startRecording(EditableShortcut shortcut) {
  stopRecording();
  problem_.reset();
  recording_ = shortcut;
  layout_ = platform::KeyboardLayout::current();
  if (!layout_) layout_ = platform::KeyboardLayout::fromNames("us");
  qApp->installEventFilter(this);
  monitoring_ = true;
  if (hotKey_ != nullptr) hotKey_->suspend();
  refresh();
}

void KeyboardPage::stopRecording() {
  recording_.reset();
  if (monitoring_) {
    qApp->removeEventFilter(this);
    monitoring_ = false;
    if (hotKey_ != nullptr) hotKey_->resume();
  }
  layout_.reset();
  refresh();
}

bool KeyboardPage::applyKeyPress(bool cancel, const std::optional<KeyCombo>& pressed) {
  if (!recording_) return false;
  if (cancel) {
    stopRecording();
    return true;
  }
  if (!pressed) return true;
  const std::optional<QString> refusal = store_.set(*pressed, *recording_);
  if (refusal) {
    problem_ = Problem{*recording_, pressed->displayText() + QStringLiteral(": ") + *refusal};
    refresh();
  } else {
    problem_.reset();
    stopRecording();
  }
  return true;
}

void KeyboardPage::resetShortcut(EditableShortcut shortcut) {
  problem_.reset();
  store_.reset(shortcut);
  refresh();
}

void KeyboardPage::clearGlobalShortcut() {
  stopRecording();
  problem_.reset();
  store_.clear(EditableShortcut::globalRecord);
  refresh();
}

void KeyboardPage::resetAll() {
  stopRecording();
  problem_.reset();
  store_.setOverrides({});
  store_.setCleared({});
  store_.save();
  refresh();
}

bool KeyboardPage::handleKeyPress(const QKeyEvent& event) {
  constexpr Qt::KeyboardModifiers held =
      Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  const bool cancel = event.key() == Qt::Key_Escape && (event.modifiers() & held) == 0;
  std::optional<KeyCombo> pressed;
  if (layout_) pressed = KeyCombo::fromEvent(event, *layout_);
  return applyKeyPress(cancel, pressed);
}

bool KeyboardPage::eventFilter(QObject* watched, QEvent* event) {
  if (!recording_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // Taken, so that no shortcut of any window acts on the press: it comes
      // back as a key press, which is read below.
      event->accept();
      return true;
    case QEvent::KeyPress:
      return handleKeyPress(static_cast<const QKeyEvent&>(*event));
    default:
      return QObject::eventFilter(watched, event);
  }
}

void KeyboardPage::hideEvent(QHideEvent* event) {
  SettingsForm::hideEvent(event);
  if (recording_) stopRecording();
}

QPushButton* KeyboardPage::keyButton(EditableShortcut shortcut) const {
  return rows_.at(shortcut).key;
}

PlainHandButton* KeyboardPage::backButton(EditableShortcut shortcut) const {
  return rows_.at(shortcut).back;
}

QLabel* KeyboardPage::problemLabel(EditableShortcut shortcut) const {
  return rows_.at(shortcut).problem;
}

}  // namespace brimlet
