#include "editor-ui/inspector/keys_section.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "editor-ui/inspector/block_actions.h"
#include "editor-ui/inspector/color_well.h"
#include "editor-ui/inspector/frame_slider.h"
#include "editor-ui/inspector/inspector_style.h"
#include "editor-ui/inspector/position_picker.h"
#include "editor-ui/inspector/value_labels.h"
#include "editor/preview_model.h"
#include "ui/hover_hint.h"

namespace brimlet {

namespace {

constexpr int labelWidth = 74;

QLabel* rowLabel(const QString& text, QWidget* parent, bool fixedWidth = true) {
  auto* label = new QLabel(text, parent);
  label->setFont(calloutFont());
  if (fixedWidth) fitLabelWidth(label, labelWidth);
  return label;
}

QHBoxLayout* makeRow(QWidget* row) {
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  return layout;
}

// The wheel scrolls the inspector, never the font it passes over.
class FontMenu : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

void applyTextColor(KeystrokeStyle& style, const RGBColor& color) { style.textColor = color; }

void applyBackgroundColor(KeystrokeStyle& style, const RGBColor& color) {
  style.background = color;
}

}  // namespace

QStringList fontFamiliesFrom(const QStringList& available) {
  QStringList families;
  for (const QString& name : available) {
    if (!name.startsWith(QLatin1Char('.'))) families << name;
  }
  return families;
}

const QStringList& fontFamilies() {
  static const QStringList families = fontFamiliesFrom(QFontDatabase::families());
  return families;
}

KeysSection::KeysSection(PreviewModel& model, ShortcutStore& shortcuts, QWidget* parent)
    : QWidget(parent), model_(model) {
  const SwitchedColumn switched = makeSwitchedColumn(this, QStringLiteral("Show keystrokes"),
                                                     [this](bool on) { setShowsKeys(on); });
  show_ = switched.toggle;
  controls_ = switched.controls;
  QVBoxLayout* controls = switched.controlsColumn;

  auto* fontRow = new QWidget(controls_);
  QHBoxLayout* fontLayout = makeRow(fontRow);
  fontLayout->addWidget(rowLabel(QStringLiteral("Font"), fontRow));
  font_ = new FontMenu(fontRow);
  font_->setFont(calloutFont());
  font_->setAccessibleName(QStringLiteral("Font"));
  font_->addItem(QStringLiteral("System"), QString());
  font_->insertSeparator(1);
  for (const QString& family : fontFamilies()) font_->addItem(family, family);
  // Only a person's choice changes the edit, never the refresh's.
  connect(font_, &QComboBox::activated, this,
          [this](int index) { setFont(font_->itemData(index).toString()); });
  fontLayout->addWidget(font_, 1);
  controls->addWidget(fontRow);

  size_ =
      makeSlider(QStringLiteral("Size"), 16, 96, wholeNumberText, &KeysSection::changeFontSize, {});
  controls->addWidget(size_);

  auto* colorRow = new QWidget(controls_);
  QHBoxLayout* colorLayout = makeRow(colorRow);
  colorLayout->addWidget(rowLabel(QStringLiteral("Text"), colorRow));
  textWell_ = makeWell(QStringLiteral("Text"), QStringLiteral("Text colour"), applyTextColor);
  colorLayout->addWidget(textWell_, 0, Qt::AlignVCenter);
  colorLayout->addStretch(1);
  colorLayout->addWidget(rowLabel(QStringLiteral("Background"), colorRow, false));
  backgroundWell_ = makeWell(QStringLiteral("Background"), QStringLiteral("Background colour"),
                             applyBackgroundColor);
  colorLayout->addWidget(backgroundWell_, 0, Qt::AlignVCenter);
  controls->addWidget(colorRow);

  opacity_ = makeSlider(QStringLiteral("Background"), 0, 1, percentText,
                        &KeysSection::changeBackgroundOpacity,
                        QStringLiteral("How solid the background behind the keys is"));
  controls->addWidget(opacity_);

  auto* positionRow = new QWidget(controls_);
  QHBoxLayout* positionLayout = makeRow(positionRow);
  positionLayout->addWidget(rowLabel(QStringLiteral("Position"), positionRow, false));
  positionLayout->addStretch(1);
  positions_ = new PositionPicker(
      [this](KeystrokeStyle::Position position) { setPosition(position); }, positionRow);
  positionLayout->addWidget(positions_);
  controls->addWidget(positionRow);

  spacing_ =
      makeSlider(QStringLiteral("Spacing"), 0, 240, wholeNumberText, &KeysSection::changeSpacing,
                 QStringLiteral("Distance from the edges of the picture"));
  controls->addWidget(spacing_);
  duration_ =
      makeSlider(QStringLiteral("Duration"), 0.5, 4, secondsText, &KeysSection::changeDuration,
                 QStringLiteral("How long keys stay after the last press"));
  controls->addWidget(duration_);

  actions_ = new LaneBlockActions(model_, PreviewLane::keys(), shortcuts, {}, controls_);
  controls->addWidget(actions_);

  connect(&model_, &PreviewModel::editChanged, this, &KeysSection::refresh);
  refresh();
}

FrameSlider* KeysSection::makeSlider(const QString& title, double minimum, double maximum,
                                     QString (*label)(double), void (KeysSection::*change)(double),
                                     const QString& hint) {
  FrameSlider::Config config;
  config.title = title;
  config.minimum = minimum;
  config.maximum = maximum;
  config.label = label;
  config.change = [this, change](double value) { (this->*change)(value); };
  config.done = [this] { finishSlider(); };
  auto* row = new FrameSlider(std::move(config), controls_);
  if (!hint.isEmpty()) hoverHint(row, hint);
  return row;
}

ColorWell* KeysSection::makeWell(const QString& title, const QString& hint,
                                 void (*apply)(KeystrokeStyle&, const RGBColor&)) {
  auto* well = new ColorWell(title, model_, controls_);
  hoverHint(well, hint);
  connect(well, &ColorWell::colorPicked, this, [this, apply](const QColor& color) {
    const std::optional<RGBColor> picked = rgbColorFromColor(color);
    if (!picked) return;
    model_.changeKeysColor(apply, picked->red, picked->green, picked->blue);
  });
  return well;
}

bool KeysSection::showsKeys() const { return model_.edit().keys && !model_.edit().keys->hidden; }

void KeysSection::setShowsKeys(bool shown) { model_.setKeysShown(shown); }

QString KeysSection::fontSelection() const {
  const std::optional<std::string>& font = model_.keystrokeStyle().font;
  return font ? QString::fromStdString(*font) : QString();
}

void KeysSection::changeStyle(const std::function<void(KeystrokeStyle&)>& change) {
  model_.changeLive([&](RecordingEdit& edit) {
    KeystrokeStyle style = edit.keys.value_or(KeystrokeStyle{});
    change(style);
    edit.keys = style;
  });
}

void KeysSection::setFont(const QString& name) {
  std::optional<std::string> font;
  if (!name.isEmpty()) font = name.toStdString();
  changeStyle([&font](KeystrokeStyle& style) { style.font = font; });
  model_.endInteraction();
}

void KeysSection::setPosition(KeystrokeStyle::Position position) {
  changeStyle([position](KeystrokeStyle& style) { style.position = position; });
  model_.endInteraction();
}

void KeysSection::changeFontSize(double value) {
  const double whole = std::round(value);
  changeStyle([whole](KeystrokeStyle& style) { style.fontSize = whole; });
}

void KeysSection::changeBackgroundOpacity(double value) {
  changeStyle([value](KeystrokeStyle& style) { style.backgroundOpacity = value; });
}

void KeysSection::changeSpacing(double value) {
  const double whole = std::round(value);
  changeStyle([whole](KeystrokeStyle& style) { style.spacing = whole; });
}

void KeysSection::changeDuration(double value) {
  const double tenths = std::round(value * 10) / 10;
  changeStyle([tenths](KeystrokeStyle& style) { style.duration = tenths; });
}

void KeysSection::finishSlider() { model_.endInteraction(); }

void KeysSection::showFont(const QString& name) {
  const QSignalBlocker blocker(font_);
  if (missingFont_ >= 0) {
    font_->removeItem(missingFont_);
    missingFont_ = -1;
  }
  int index = font_->findData(name);
  if (index < 0) {
    // A family the edit names but this desktop lacks stays in the edit; the menu names it above
    // the installed ones.
    missingFont_ = 1;
    font_->insertItem(missingFont_, name, name);
    index = missingFont_;
  }
  font_->setCurrentIndex(index);
}

void KeysSection::refresh() {
  const KeystrokeStyle style = model_.keystrokeStyle();
  const bool shown = showsKeys();
  show_->setChecked(shown);
  showFont(fontSelection());
  size_->setValue(heldInRange(style.fontSize, 16, 96));
  textWell_->setColor(qColorFromRGB(style.textColor));
  backgroundWell_->setColor(qColorFromRGB(style.background));
  opacity_->setValue(heldInRange(style.backgroundOpacity, 0, 1));
  positions_->setSelection(style.position);
  spacing_->setValue(heldInRange(style.spacing, 0, 240));
  duration_->setValue(heldInRange(style.duration, 0.5, 4));
  showOff(controls_, !shown);
}

}  // namespace brimlet
