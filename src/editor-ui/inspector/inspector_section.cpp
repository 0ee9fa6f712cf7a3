#include "editor-ui/inspector/inspector_section.h"

#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "editor-ui/inspector/inspector_style.h"
#include "platform/defaults.h"
#include "ui/elided_label.h"
#include "ui/palette_colors.h"
#include "ui/plain_hand_button.h"
#include "ui/symbols.h"

namespace brimlet {

namespace {

// The header row: the whole row takes the click, over a faint tint of the text colour.
class SectionHeader : public PlainHandButton {
 public:
  using PlainHandButton::PlainHandButton;

  QSize sizeHint() const override { return layout()->sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    {
      QPainter painter(this);
      QColor tint = palette().color(QPalette::WindowText);
      tint.setAlphaF(0.05);
      painter.fillRect(rect(), tint);
    }
    PlainHandButton::paintEvent(event);
  }
};

// The chevron, turned a quarter (pointing down) while the section is open.
class Chevron : public QWidget {
 public:
  explicit Chevron(QWidget* parent) : QWidget(parent) {
    setFixedSize(12, 12);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  void setAngle(double degrees) {
    angle_ = degrees;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(angle_);
    painter.translate(-width() / 2.0, -height() / 2.0);
    symbolIcon("chevron.right", secondaryTextColor(palette())).paint(&painter, rect());
  }

 private:
  double angle_ = 0;
};

}  // namespace

InspectorOpenFlags& InspectorOpenFlags::shared() {
  static InspectorOpenFlags* flags = new InspectorOpenFlags;
  return *flags;
}

bool InspectorOpenFlags::isOpen(const platform::UserDefaults& defaults, const std::string& key,
                                bool openByDefault) {
  if (!defaults.object(key)) return openByDefault;
  return defaults.boolean(key);
}

void InspectorOpenFlags::setOpen(platform::UserDefaults& defaults, const std::string& key,
                                 bool open) {
  defaults.set(key, open);
  emit changed(&defaults, key);
}

InspectorSection::InspectorSection(Config config, platform::UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), config_(std::move(config)), defaults_(defaults) {
  body_ = new QVBoxLayout(this);
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(0);

  header_ = new SectionHeader(this);
  header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(16, 14, 16, 14);
  row->setSpacing(8);
  auto* title = new QLabel(config_.title, header_);
  title->setFont(sectionTitleFont());
  row->addWidget(title);
  summary_ = new ElidedLabel(header_);
  summary_->setFont(calloutFont());
  useSecondaryText(summary_);
  summary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(summary_, 1);
  auto* chevron = new Chevron(header_);
  chevron_ = chevron;
  row->addWidget(chevron);
  body_->addWidget(header_);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background: %1; border: none;")
                             .arg(separatorColor(palette()).name(QColor::HexArgb)));
  body_->addWidget(divider);

  turn_ = new QVariantAnimation(this);
  turn_->setDuration(150);
  turn_->setEasingCurve(QEasingCurve::OutCubic);
  connect(turn_, &QVariantAnimation::valueChanged, this,
          [chevron](const QVariant& value) { chevron->setAngle(value.toDouble()); });

  connect(header_, &QAbstractButton::clicked, this, [this] { setOpen(!open_); });
  connect(&InspectorOpenFlags::shared(), &InspectorOpenFlags::changed, this,
          [this](const platform::UserDefaults* written, const std::string& key) {
            if (written == &defaults_ && key == config_.key) followFlag();
          });

  open_ = InspectorOpenFlags::isOpen(defaults_, config_.key, config_.openByDefault);
  chevron->setAngle(open_ ? 90 : 0);
  if (open_) showContent();
  updateHeaderText();
}

void InspectorSection::setOpen(bool open) {
  InspectorOpenFlags::shared().setOpen(defaults_, config_.key, open);
}

void InspectorSection::followFlag() {
  const bool open = InspectorOpenFlags::isOpen(defaults_, config_.key, config_.openByDefault);
  if (open == open_) return;
  open_ = open;
  turn_->stop();
  turn_->setStartValue(open ? 0.0 : 90.0);
  turn_->setEndValue(open ? 90.0 : 0.0);
  turn_->start();
  if (open) {
    showContent();
  } else {
    delete contentFrame_;
    contentFrame_ = nullptr;
    content_ = nullptr;
  }
  updateHeaderText();
}

void InspectorSection::showContent() {
  if (contentFrame_ != nullptr || !config_.makeContent) return;
  contentFrame_ = new QWidget(this);
  auto* padding = new QVBoxLayout(contentFrame_);
  padding->setContentsMargins(16, 12, 16, 24);
  padding->setSpacing(0);
  content_ = config_.makeContent(contentFrame_);
  content_->setFixedWidth(config_.contentWidth > 0 ? config_.contentWidth
                                                   : inspectorContentWidth());
  padding->addWidget(content_, 0, Qt::AlignLeft | Qt::AlignTop);
  body_->insertWidget(1, contentFrame_);
}

void InspectorSection::rebuildContent() {
  if (contentFrame_ == nullptr) return;
  delete contentFrame_;
  contentFrame_ = nullptr;
  content_ = nullptr;
  showContent();
}

void InspectorSection::setSummary(const QString& summary) {
  if (summary_->text() == summary) return;
  summary_->setText(summary);
}

QString InspectorSection::summary() const { return summary_->text(); }

void InspectorSection::updateHeaderText() {
  header_->setAccessibleName(config_.title + QStringLiteral(", ") +
                             (open_ ? QStringLiteral("open") : QStringLiteral("closed")));
}

}  // namespace brimlet
