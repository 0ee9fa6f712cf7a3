#include "editor-ui/inspector/frame_slider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "editor-ui/inspector/inspector_style.h"
#include "ui/desktop_font.h"
#include "ui/hand_cursor.h"
#include "ui/palette_colors.h"

namespace brimlet {

namespace {

// The wheel scrolls the inspector, never a slider it passes over.
class RowSlider : public QSlider {
 public:
  using QSlider::QSlider;

 protected:
  void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

}  // namespace

double heldInRange(double value, double low, double high) {
  if (std::isnan(value)) return low;
  return std::clamp(value, low, high);
}

FrameSlider::FrameSlider(Config config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  auto* title = new QLabel(config_.title, this);
  title->setFont(calloutFont());
  fitLabelWidth(title, 74);
  row->addWidget(title);

  slider_ = new RowSlider(Qt::Horizontal, this);
  slider_->setRange(0, steps);
  slider_->setSingleStep(10);
  slider_->setPageStep(100);
  slider_->setAccessibleName(config_.title);
  handCursor(slider_);
  row->addWidget(slider_, 1);

  valueLabel_ = new QLabel(this);
  QFont digits = calloutFont();
  digits.setStyleHint(QFont::Monospace);
  digits.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
  valueLabel_->setFont(digits);
  valueLabel_->setMinimumWidth(textRoom(38));
  valueLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  useSecondaryText(valueLabel_);
  row->addWidget(valueLabel_);

  connect(slider_, &QSlider::sliderMoved, this, [this](int position) {
    if (config_.change) config_.change(valueAt(position));
  });
  connect(slider_, &QSlider::sliderReleased, this, [this] {
    if (config_.done) config_.done();
  });
  // Keys and clicks on the track move the knob in steps, each one a whole change.
  connect(slider_, &QSlider::actionTriggered, this, [this](int action) {
    if (action == QAbstractSlider::SliderMove || action == QAbstractSlider::SliderNoAction) return;
    if (config_.change) config_.change(valueAt(slider_->sliderPosition()));
    if (config_.done) config_.done();
  });
  setValue(config_.minimum);
}

int FrameSlider::positionFor(double value) const {
  const double span = config_.maximum - config_.minimum;
  if (std::isnan(value) || !(span > 0)) return 0;
  const double fraction = std::clamp((value - config_.minimum) / span, 0.0, 1.0);
  return static_cast<int>(std::lround(fraction * steps));
}

double FrameSlider::valueAt(int position) const {
  // Multiplied before dividing, so that round values come out exact (350 of 0.2 is 0.07).
  return config_.minimum +
         (config_.maximum - config_.minimum) * std::clamp(position, 0, steps) / steps;
}

void FrameSlider::setValue(double value) {
  value_ = value;
  const QSignalBlocker blocker(slider_);
  slider_->setValue(positionFor(value));
  valueLabel_->setText(valueText());
  // Room for the longest value shown so far, so that the slider keeps still.
  valueLabel_->setMinimumWidth(
      std::max(valueLabel_->minimumWidth(), valueLabel_->sizeHint().width()));
}

QString FrameSlider::valueText() const {
  return config_.label ? config_.label(value_) : QString::number(value_);
}

}  // namespace brimlet
