#include "editor-ui/inspector/cursor_section.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "editor-ui/inspector/color_well.h"
#include "editor-ui/inspector/equal_segments.h"
#include "editor-ui/inspector/frame_slider.h"
#include "editor-ui/inspector/inspector_style.h"
#include "editor-ui/inspector/inspector_summaries.h"
#include "editor-ui/inspector/value_labels.h"
#include "editor/preview_model.h"
#include "ui/hover_hint.h"

namespace brimlet {

namespace {

using Kind = CursorStyle::Kind;

constexpr Kind kindOrder[] = {Kind::recorded, Kind::arrow, Kind::windowsArrow, Kind::circle};

void applyCursorColor(CursorStyle& style, const RGBColor& color) { style.color = color; }

void applyClickColor(CursorStyle& style, const RGBColor& color) { style.clickColor = color; }

}  // namespace

RGBColor CursorSection::unsetColor(CursorStyle::Kind kind) {
  static const RGBColor black = parseHexColor("#000000");
  static const RGBColor white = parseHexColor("#FFFFFF");
  static const RGBColor orange = parseHexColor("#FF9F0A");
  switch (kind) {
    case Kind::windowsArrow:
      return white;
    case Kind::circle:
      return orange;
    case Kind::recorded:
    case Kind::arrow:
      break;
  }
  return black;
}

CursorSection::CursorSection(PreviewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  const SwitchedColumn switched =
      makeSwitchedColumn(this, QStringLiteral("Show cursor"), [this](bool on) { setShown(on); });
  show_ = switched.toggle;
  controls_ = switched.controls;
  QVBoxLayout* controls = switched.controlsColumn;

  QStringList names;
  for (Kind kind : kindOrder) names << cursorKindName(kind);
  kinds_ = new EqualSegments(names, controls_);
  connect(kinds_, &EqualSegments::selected, this, [this](int index) { setKind(kindOrder[index]); });
  controls->addWidget(kinds_);

  size_ = makeSlider(QStringLiteral("Size"), 0.8, 3.0, timesText, &CursorSection::changeScale);
  controls->addWidget(size_);

  colorRow_ = makeColorRow(QStringLiteral("Colour"), colorWell_, applyCursorColor);
  controls->addWidget(colorRow_);

  controls->addWidget(makeHeading(QStringLiteral("Clicks"), controls_));
  ripple_ = makeSwitch(QStringLiteral("Ripple"), QStringLiteral("A ring grows from each click"),
                       &CursorStyle::ripple);
  controls->addWidget(ripple_);
  highlight_ = makeSwitch(QStringLiteral("Highlight while pressed"),
                          QStringLiteral("A circle under the cursor while a button is held"),
                          &CursorStyle::highlight);
  controls->addWidget(highlight_);
  clickColorRow_ = makeColorRow(QStringLiteral("Click colour"), clickColorWell_, applyClickColor);
  controls->addWidget(clickColorRow_);
  clickSound_ = makeSwitch(QStringLiteral("Click sound"),
                           QStringLiteral("A click at each press, in the preview and the export"),
                           &CursorStyle::clickSound);
  controls->addWidget(clickSound_);

  volume_ =
      makeSlider(QStringLiteral("Volume"), 0, 1, percentText, &CursorSection::changeClickVolume);
  controls->addWidget(volume_);

  controls->addWidget(makeHeading(QStringLiteral("Idle"), controls_));
  hidesWhenIdle_ =
      makeSwitch(QStringLiteral("Hide when idle"),
                 QStringLiteral("Fades the cursor out when it stands still, back in when it moves"),
                 &CursorStyle::hidesWhenIdle);
  controls->addWidget(hidesWhenIdle_);

  after_ =
      makeSlider(QStringLiteral("After"), 0.5, 10, secondsText, &CursorSection::changeIdleDelay);
  controls->addWidget(after_);

  connect(&model_, &PreviewModel::editChanged, this, &CursorSection::refresh);
  refresh();
}

FrameSlider* CursorSection::makeSlider(const QString& title, double minimum, double maximum,
                                       QString (*label)(double),
                                       void (CursorSection::*change)(double)) {
  FrameSlider::Config config;
  config.title = title;
  config.minimum = minimum;
  config.maximum = maximum;
  config.label = label;
  config.change = [this, change](double value) { (this->*change)(value); };
  config.done = [this] { model_.endInteraction(); };
  return new FrameSlider(std::move(config), controls_);
}

QCheckBox* CursorSection::makeSwitch(const QString& title, const QString& hint,
                                     bool CursorStyle::*field) {
  auto* box = new QCheckBox(title, controls_);
  box->setFont(calloutFont());
  hoverHint(box, hint);
  connect(box, &QCheckBox::clicked, this, [this, field](bool on) { setFlag(field, on); });
  return box;
}

QWidget* CursorSection::makeColorRow(const QString& title, ColorWell*& well,
                                     void (*apply)(CursorStyle&, const RGBColor&)) {
  auto* row = new QWidget(controls_);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* label = new QLabel(title, row);
  label->setFont(calloutFont());
  layout->addWidget(label, 0, Qt::AlignVCenter);
  layout->addStretch(1);
  well = new ColorWell(title, model_, row);
  connect(well, &ColorWell::colorPicked, this, [this, apply](const QColor& color) {
    const std::optional<RGBColor> picked = rgbColorFromColor(color);
    if (!picked) return;
    model_.changeCursorColor(apply, picked->red, picked->green, picked->blue);
  });
  layout->addWidget(well, 0, Qt::AlignVCenter);
  return row;
}

CursorStyle CursorSection::cursorStyle() const {
  return model_.edit().cursor.value_or(CursorStyle{});
}

void CursorSection::changeStyle(const std::function<void(CursorStyle&)>& change) {
  model_.changeLive([&](RecordingEdit& edit) {
    CursorStyle style = edit.cursor.value_or(CursorStyle{});
    change(style);
    edit.setCursorStyle(style);
  });
}

void CursorSection::setShown(bool shown) {
  changeStyle([shown](CursorStyle& style) { style.hidden = !shown; });
  model_.endInteraction();
}

void CursorSection::setKind(CursorStyle::Kind kind) {
  changeStyle([kind](CursorStyle& style) { style.kind = kind; });
  model_.endInteraction();
}

void CursorSection::setFlag(bool CursorStyle::*field, bool value) {
  changeStyle([field, value](CursorStyle& style) { style.*field = value; });
  model_.endInteraction();
}

void CursorSection::changeScale(double value) {
  changeStyle([value](CursorStyle& style) { style.scale = value; });
}

void CursorSection::changeClickVolume(double value) {
  changeStyle([value](CursorStyle& style) { style.clickVolume = value; });
}

void CursorSection::changeIdleDelay(double value) {
  const double tenths = std::round(value * 10) / 10;
  changeStyle([tenths](CursorStyle& style) { style.idleDelay = tenths; });
}

void CursorSection::refresh() {
  const CursorStyle style = cursorStyle();
  show_->setChecked(!style.hidden);
  const auto kind = std::find(std::begin(kindOrder), std::end(kindOrder), style.kind);
  kinds_->setSelection(
      kind == std::end(kindOrder) ? -1 : static_cast<int>(kind - std::begin(kindOrder)));
  size_->setValue(heldInRange(style.scale, 0.8, 3.0));

  colorRow_->setVisible(style.kind != Kind::recorded);
  colorWell_->setColor(qColorFromRGB(style.color.value_or(unsetColor(style.kind))));

  ripple_->setChecked(style.ripple);
  highlight_->setChecked(style.highlight);
  clickColorRow_->setVisible(style.ripple || style.highlight);
  clickColorWell_->setColor(
      qColorFromRGB(style.clickColor.value_or(CursorStyle::defaultClickColor())));

  clickSound_->setChecked(style.clickSound);
  volume_->setVisible(style.clickSound);
  volume_->setValue(heldInRange(style.clickVolume, 0, 1));

  hidesWhenIdle_->setChecked(style.hidesWhenIdle);
  after_->setVisible(style.hidesWhenIdle);
  after_->setValue(heldInRange(style.idleDelay, 0.5, 10));

  showOff(controls_, style.hidden);
}

}  // namespace brimlet
