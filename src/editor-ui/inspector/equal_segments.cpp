#include "editor-ui/inspector/equal_segments.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "editor-ui/inspector/inspector_style.h"
#include "ui/hand_cursor.h"
#include "ui/keyboard_reach.h"
#include "ui/palette_colors.h"

namespace brimlet {

namespace {

constexpr int gap = 2;
constexpr int segmentHeight = 24;
constexpr int textMargin = 4;

class Segment : public QAbstractButton {
 public:
  Segment(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setAccessibleName(title);
    setFont(calloutFont());
    setCheckable(false);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    handCursor(this);
  }

  void setChosen(bool chosen) {
    if (chosen_ == chosen) return;
    chosen_ = chosen;
    QFont font = calloutFont();
    font.setWeight(chosen ? QFont::DemiBold : QFont::Normal);
    setFont(font);
    // What assistive tools read as the selected element.
    setAccessibleDescription(chosen ? QStringLiteral("selected") : QString());
    update();
  }
  bool chosen() const { return chosen_; }

  // As wide as the title needs in semibold, so that choosing it does not cut it.
  QSize sizeHint() const override {
    QFont chosenFont = calloutFont();
    chosenFont.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(chosenFont);
    return {metrics.horizontalAdvance(text()) + 2 * textMargin,
            std::max(segmentHeight, metrics.height() + 6)};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    if (chosen_) {
      const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1);
      QPainterPath path;
      path.addRoundedRect(card, 6, 6);
      painter.fillPath(path.translated(0, 0.5), QColor(0, 0, 0, 38));
      painter.fillPath(path, isDarkPalette(colors) ? colors.color(QPalette::Button).lighter(130)
                                                   : colors.color(QPalette::Base));
    }
    if (isDown()) painter.setOpacity(0.6);
    painter.setPen(chosen_ ? colors.color(QPalette::WindowText) : secondaryTextColor(colors));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    paintFocusRing(painter, *this, rect());
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (!clickOnReturn(*this, *event)) QAbstractButton::keyPressEvent(event);
  }

 private:
  bool chosen_ = false;
};

}  // namespace

EqualSegments::EqualSegments(const QStringList& titles, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(gap, gap, gap, gap);
  row->setSpacing(gap);
  for (int i = 0; i < titles.size(); ++i) {
    auto* segment = new Segment(titles[i], this);
    connect(segment, &QAbstractButton::clicked, this, [this, i] { emit selected(i); });
    row->addWidget(segment, 1);
    segments_.push_back(segment);
  }
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void EqualSegments::setSelection(int index) {
  selection_ = index;
  for (int i = 0; i < count(); ++i) static_cast<Segment*>(segments_[i])->setChosen(i == index);
}

QSize EqualSegments::sizeHint() const {
  const QSize least = minimumSizeHint();
  return {std::max(inspectorContentWidth(), least.width()), least.height()};
}

QSize EqualSegments::minimumSizeHint() const {
  // Equal shares: each as wide as the widest title needs.
  int width = 0;
  int height = segmentHeight;
  for (const QAbstractButton* segment : segments_) {
    width = std::max(width, segment->sizeHint().width());
    height = std::max(height, segment->sizeHint().height());
  }
  const int count = static_cast<int>(segments_.size());
  return {count * width + (count + 1) * gap, height + 2 * gap};
}

void EqualSegments::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor track = palette().color(QPalette::WindowText);
  track.setAlphaF(0.07);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 8, 8);
  painter.fillPath(path, track);
}

}  // namespace brimlet
