#include "editor-ui/inspector/zoom_section.h"

#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "editor-ui/inspector/block_actions.h"
#include "editor-ui/inspector/frame_slider.h"
#include "editor-ui/inspector/inspector_style.h"
#include "editor-ui/inspector/value_labels.h"
#include "editor/preview_model.h"
#include "ui/hover_hint.h"

namespace brimlet {

namespace {

constexpr double kMinimumAmount = 1.25;
constexpr double kMaximumAmount = 3;
// Below this the blur is off.
constexpr double kBlurOff = 0.01;

}  // namespace

QString ZoomSection::motionBlurText(double value) {
  if (value < kBlurOff) return QStringLiteral("Off");
  return percentText(value);
}

std::optional<double> ZoomSection::storedMotionBlur(double value) {
  if (!(value >= kBlurOff)) return std::nullopt;
  // Divided last, so that the steps come out as the nearest doubles (9 / 20 is 0.45).
  return std::round(value * 20) / 20;
}

ZoomSection::ZoomSection(PreviewModel& model, ShortcutStore& shortcuts, QWidget* parent,
                         FocusPicker::StillMaker makeStill)
    : QWidget(parent), model_(model) {
  QVBoxLayout* column = makeColumn(this, 16);

  note_ = makeNote(QStringLiteral("Select a zoom in the timeline to choose where it looks."),
                   calloutFont(), this);
  column->addWidget(note_);

  picker_ = new FocusPicker(model_, this, std::move(makeStill));
  column->addWidget(picker_);

  followRow_ = new QWidget(this);
  auto* follow = new QVBoxLayout(followRow_);
  follow->setContentsMargins(0, 0, 0, 0);
  follow->setSpacing(1);
  follow_ = new QCheckBox(QStringLiteral("Follow cursor"), followRow_);
  follow_->setFont(calloutFont());
  // The switch shows what the model holds: a press asks the model, the refresh shows the answer.
  connect(follow_, &QCheckBox::clicked, this, [this](bool on) {
    if (const std::optional<ZoomSegment> zoom = model_.selectedZoom()) {
      model_.setZoomFollowsCursor(on, zoom->id);
    }
  });
  follow->addWidget(follow_);
  followCaption_ = new QLabel(followRow_);
  followCaption_->setFont(captionFont());
  followCaption_->setWordWrap(true);
  useSecondaryText(followCaption_);
  // Under the label, not under the box.
  const int indent = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, follow_) +
                     style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, follow_);
  followCaption_->setContentsMargins(indent, 0, 0, 0);
  follow->addWidget(followCaption_);
  column->addWidget(followRow_);

  FrameSlider::Config amount;
  amount.title = QStringLiteral("Amount");
  amount.minimum = kMinimumAmount;
  amount.maximum = kMaximumAmount;
  amount.label = timesText;
  amount.change = [this](double value) { changeAmount(value); };
  amount.done = [this] { model_.endInteraction(); };
  amount_ = new FrameSlider(std::move(amount), this);
  amountHint_ = new HoverHint(amount_, {});
  column->addWidget(amount_);

  FrameSlider::Config blur;
  blur.title = QStringLiteral("Motion blur");
  blur.minimum = 0;
  blur.maximum = 1;
  blur.label = motionBlurText;
  blur.change = [this](double value) { changeMotionBlur(value); };
  blur.done = [this] { model_.endInteraction(); };
  blur_ = new FrameSlider(std::move(blur), this);
  blurHint_ = new HoverHint(blur_, QStringLiteral("Blurs zooms, camera pans and fast cursor moves "
                                                  "like a real camera. All the way left turns it "
                                                  "off."));
  column->addWidget(blur_);

  actions_ = new LaneBlockActions(model_, PreviewLane::zooms(), shortcuts, {}, this);
  useForAll_ = new IconAction(
      "square.stack", [this] { model_.useZoomAmountForAll(); }, actions_);
  useForAll_->setTitle(QStringLiteral("Use This Amount for All Zooms"));
  reset_ = new IconAction(
      "arrow.uturn.backward",
      [this] {
        model_.setSelectedZoomAmount(std::nullopt);
        model_.endInteraction();
      },
      actions_);
  reset_->setTitle(QStringLiteral("Reset to the Shared Amount"));
  automatic_ = new IconAction(
      "wand.and.stars",
      [this] {
        RecordingEdit edit = model_.edit();
        edit.zooms.reset();
        model_.commit(edit);
      },
      actions_);
  automatic_->setTitle(QStringLiteral("Back to the Automatic Zooms"));
  actions_->addTrailing(useForAll_);
  actions_->addTrailing(reset_);
  actions_->addTrailing(automatic_);
  column->addWidget(actions_);

  for (auto signal : {&PreviewModel::editChanged, &PreviewModel::selectedZoomIDChanged,
                      &PreviewModel::sourceSizeChanged, &PreviewModel::loadFinished}) {
    connect(&model_, signal, this, &ZoomSection::refresh);
  }
  refresh();
}

QString ZoomSection::amountHint() const { return amountHint_->text(); }

QString ZoomSection::motionBlurHint() const { return blurHint_->text(); }

void ZoomSection::changeAmount(double value) {
  if (model_.selectedZoom()) {
    model_.setSelectedZoomAmount(value);
    return;
  }
  model_.changeLive([value](RecordingEdit& edit) { edit.zoomAmount = value; });
}

void ZoomSection::changeMotionBlur(double value) {
  model_.changeLive([value](RecordingEdit& edit) { edit.motionBlur = storedMotionBlur(value); });
}

void ZoomSection::refresh() {
  const std::optional<ZoomSegment> zoom = model_.selectedZoom();
  note_->setVisible(!zoom);
  picker_->setVisible(zoom.has_value());
  picker_->setZoom(zoom);
  followRow_->setVisible(zoom.has_value());
  if (zoom) {
    follow_->setChecked(zoom->followsCursor);
    followCaption_->setText(zoom->followsCursor
                                ? QStringLiteral("Starts at the box, then moves with the cursor.")
                                : QStringLiteral("Stays on the box."));
  }

  const double amount = zoom && zoom->amount
                            ? heldInRange(*zoom->amount, kMinimumAmount, kMaximumAmount)
                            : model_.zoomAmount();
  amount_->setValue(amount);
  amountHint_->setText(zoom ? QStringLiteral("How far this zoom goes in")
                            : QStringLiteral("How far every zoom without its own amount goes in"));
  blur_->setValue(heldInRange(model_.edit().motionBlur.value_or(0), 0, 1));

  useForAll_->setVisible(zoom.has_value());
  reset_->setVisible(zoom.has_value());
  reset_->setEnabledState(zoom && zoom->amount.has_value());
  automatic_->setEnabledState(model_.edit().zooms.has_value());
}

}  // namespace brimlet
