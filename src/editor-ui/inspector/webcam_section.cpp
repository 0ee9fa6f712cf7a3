#include "editor-ui/inspector/webcam_section.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "editor-ui/inspector/block_actions.h"
#include "editor-ui/inspector/corner_picker.h"
#include "editor-ui/inspector/equal_segments.h"
#include "editor-ui/inspector/frame_slider.h"
#include "editor-ui/inspector/inspector_style.h"
#include "editor-ui/inspector/value_labels.h"
#include "editor/preview_model.h"
#include "ui/hover_hint.h"

namespace brimlet {

namespace {

using Shape = WebcamStyle::Shape;

constexpr Shape shapeOrder[] = {Shape::circle, Shape::squircle, Shape::roundedSquare};

}  // namespace

QString WebcamSection::radiusText(double value) { return percentText(value * 2); }

WebcamSection::WebcamSection(PreviewModel& model, ShortcutStore& shortcuts, QWidget* parent)
    : QWidget(parent), model_(model) {
  const SwitchedColumn switched =
      makeSwitchedColumn(this, QStringLiteral("Show webcam"), [this](bool on) { setShown(on); });
  show_ = switched.toggle;
  look_ = switched.controls;
  QVBoxLayout* look = switched.controlsColumn;

  heading_ = makeHeading({}, look_);
  look->addWidget(heading_);

  shapes_ = new EqualSegments(
      {QStringLiteral("Circle"), QStringLiteral("Squircle"), QStringLiteral("Square")}, look_);
  connect(shapes_, &EqualSegments::selected, this,
          [this](int index) { model_.setWebcamShape(true, shapeOrder[index]); });
  look->addWidget(shapes_);

  auto* cornerRow = new QWidget(look_);
  auto* cornerLayout = new QHBoxLayout(cornerRow);
  cornerLayout->setContentsMargins(0, 0, 0, 0);
  auto* cornerTitle = new QLabel(QStringLiteral("Corner"), cornerRow);
  cornerTitle->setFont(calloutFont());
  cornerLayout->addWidget(cornerTitle, 0, Qt::AlignVCenter);
  cornerLayout->addStretch(1);
  corners_ = new CornerPicker(
      [this](WebcamStyle::Corner corner) {
        // The chosen cell again changes nothing, so it adds no undo step.
        if (corner == model_.selectedWebcamStyle().corner) return;
        model_.setWebcamCorner(true, corner);
      },
      cornerRow);
  cornerLayout->addWidget(corners_, 0, Qt::AlignVCenter);
  look->addWidget(cornerRow);

  FrameSlider::Config size;
  size.title = QStringLiteral("Size");
  size.minimum = 0.1;
  size.maximum = 0.5;
  size.label = percentText;
  size.change = [this](double value) { model_.setWebcamSize(false, value); };
  size.done = [this] { model_.endInteraction(); };
  size_ = new FrameSlider(std::move(size), look_);
  look->addWidget(size_);

  FrameSlider::Config radius;
  radius.title = QStringLiteral("Radius");
  radius.minimum = 0;
  radius.maximum = 0.5;
  radius.label = radiusText;
  radius.change = [this](double value) { model_.setWebcamCornerRadius(false, value); };
  radius.done = [this] { model_.endInteraction(); };
  radius_ = new FrameSlider(std::move(radius), look_);
  new HoverHint(radius_, QStringLiteral("How round the corners of the square are"));
  look->addWidget(radius_);

  actions_ = new LaneBlockActions(model_, PreviewLane::webcam(), shortcuts, {}, look_);
  useForAll_ = new IconAction(
      "square.stack", [this] { model_.useWebcamLookForAll(); }, actions_);
  useForAll_->setTitle(QStringLiteral("Use This Look for All Blocks"));
  reset_ = new IconAction(
      "arrow.uturn.backward", [this] { model_.resetWebcamSpanLook(); }, actions_);
  reset_->setTitle(QStringLiteral("Reset to the Shared Look"));
  actions_->addTrailing(useForAll_);
  actions_->addTrailing(reset_);
  look->addWidget(actions_);

  for (auto signal : {&PreviewModel::editChanged, &PreviewModel::selectedSpanIDChanged,
                      &PreviewModel::durationChanged}) {
    connect(&model_, signal, this, &WebcamSection::refresh);
  }
  refresh();
}

bool WebcamSection::isShown() const { return !model_.edit().webcam.value_or(WebcamStyle{}).hidden; }

void WebcamSection::setShown(bool shown) {
  model_.changeLive([&](RecordingEdit& edit) {
    WebcamStyle style = edit.webcam.value_or(WebcamStyle{});
    style.hidden = !shown;
    edit.setWebcamStyle(style);
  });
  model_.endInteraction();
}

void WebcamSection::refresh() {
  const bool shown = isShown();
  show_->setChecked(shown);

  const std::optional<WebcamSpan> block = model_.selectedWebcamSpan();
  const WebcamStyle style = model_.selectedWebcamStyle();
  heading_->setText(block ? QStringLiteral("Look of the selected block")
                          : QStringLiteral("Look of all webcam blocks"));
  const auto shape = std::find(std::begin(shapeOrder), std::end(shapeOrder), style.shape);
  shapes_->setSelection(
      shape == std::end(shapeOrder) ? -1 : static_cast<int>(shape - std::begin(shapeOrder)));
  corners_->setSelection(style.corner);
  size_->setValue(heldInRange(style.size, 0.1, 0.5));
  radius_->setVisible(style.shape == Shape::roundedSquare);
  radius_->setValue(heldInRange(style.cornerRadius, 0, 0.5));

  useForAll_->setVisible(block.has_value());
  reset_->setVisible(block.has_value());
  reset_->setEnabledState(block &&
                          (block->shape || block->corner || block->size || block->cornerRadius));

  showOff(look_, !shown);
}

}  // namespace brimlet
