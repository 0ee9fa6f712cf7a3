#include "editor-ui/inspector/format_cards.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "editor-ui/inspector/inspector_style.h"
#include "editor/preview_model.h"
#include "render/render_settings.h"
#include "ui/hand_cursor.h"
#include "ui/hover_hint.h"
#include "ui/keyboard_reach.h"
#include "ui/palette_colors.h"

namespace brimlet {

namespace {

constexpr double swatchSide = 26;
constexpr int gap = 8;
constexpr int facePadding = 7;
constexpr int faceSpacing = 5;

int columnWidth(int columns) { return (inspectorContentWidth() - gap * (columns - 1)) / columns; }

}  // namespace

QSizeF formatSwatchSize(OutputFormat format) {
  const RenderSettings settings = RenderSettings::forFormat(format, false);
  const double w = static_cast<double>(settings.outputWidth);
  const double h = static_cast<double>(settings.outputHeight);
  const double longer = std::max(w, h);
  if (!(longer > 0)) return {swatchSide, swatchSide * 9 / 16};
  return {swatchSide / longer * w, swatchSide / longer * h};
}

QString formatShortLabel(OutputFormat format) {
  switch (format) {
    case OutputFormat::appStoreMac:
      return QStringLiteral("Mac");
    case OutputFormat::appStoreIPhonePortrait:
      return QStringLiteral("iPhone");
    case OutputFormat::appStoreIPhoneLandscape:
      return QStringLiteral("iPhone ↔");
    case OutputFormat::appStoreIPadPortrait:
      return QStringLiteral("iPad");
    case OutputFormat::appStoreIPadLandscape:
      return QStringLiteral("iPad ↔");
    default:
      return displayName(format);
  }
}

FormatCard::FormatCard(OutputFormat format, QWidget* parent)
    : QAbstractButton(parent), format_(format) {
  setText(formatShortLabel(format));
  setAccessibleName(displayName(format));
  setFont(captionFont());
  setFocusPolicy(Qt::TabFocus);
  handCursor(this);
  hoverHint(this, displayName(format));
}

void FormatCard::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
  update();
}

QSize FormatCard::sizeHint() const {
  const QFontMetrics metrics(font());
  return {60, facePadding * 2 + static_cast<int>(swatchSide) + faceSpacing + metrics.height()};
}

void FormatCard::keyPressEvent(QKeyEvent* event) {
  if (!clickOnReturn(*this, *event)) QAbstractButton::keyPressEvent(event);
}

void FormatCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colors = palette();
  if (isDown()) painter.setOpacity(0.7);
  const QRectF face = QRectF(rect()).adjusted(1, 1, -1, -1);
  QPainterPath card;
  card.addRoundedRect(face, 9, 9);
  painter.fillPath(
      card, isDarkPalette(colors) ? colors.color(QPalette::Button) : colors.color(QPalette::Base));
  if (selected_) {
    painter.setPen(QPen(accentColor(colors), 2));
  } else {
    painter.setPen(QPen(separatorColor(colors), 1));
  }
  painter.drawPath(card);

  const QSizeF swatch = formatSwatchSize(format_);
  const QRectF swatchBox(
      QPointF((width() - swatch.width()) / 2.0, facePadding + (swatchSide - swatch.height()) / 2.0),
      swatch);
  QPainterPath shape;
  shape.addRoundedRect(swatchBox, 3, 3);
  QColor fill = secondaryTextColor(colors);
  fill.setAlphaF(fill.alphaF() * 0.55f);
  painter.fillPath(shape, fill);

  painter.setPen(colors.color(QPalette::WindowText));
  const QRectF caption(0, facePadding + swatchSide + faceSpacing, width(),
                       painter.fontMetrics().height());
  painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine,
                   painter.fontMetrics().elidedText(text(), Qt::ElideRight, width() - 4));
  paintFocusRing(painter, *this, rect());
}

FormatCards::FormatCards(PreviewModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  QVBoxLayout* column = makeColumn(this, gap);
  auto addGrid = [&](const std::vector<OutputFormat>& formats, int columns) {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(gap);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (std::size_t i = 0; i < formats.size(); ++i) {
      auto* card = new FormatCard(formats[i], this);
      card->setFixedSize(columnWidth(columns), card->sizeHint().height());
      connect(card, &QAbstractButton::clicked, this,
              [this, format = formats[i]] { choose(format); });
      grid->addWidget(card, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
      cards_.push_back(card);
    }
    column->addLayout(grid);
  };
  std::vector<OutputFormat> video;
  std::vector<OutputFormat> appStore;
  for (OutputFormat format : allOutputFormats())
    (isAppStoreFormat(format) ? appStore : video).push_back(format);
  addGrid(video, 4);
  column->addWidget(makeHeading(QStringLiteral("App Store previews"), this));
  addGrid(appStore, 3);
  connect(&model_, &PreviewModel::editChanged, this, &FormatCards::refresh);
  refresh();
}

FormatCard* FormatCards::card(OutputFormat format) const {
  for (FormatCard* card : cards_) {
    if (card->format() == format) return card;
  }
  return nullptr;
}

void FormatCards::refresh() {
  const OutputFormat inEffect = model_.edit().format.value_or(OutputFormat::wide);
  for (FormatCard* card : cards_) card->setSelected(card->format() == inEffect);
}

void FormatCards::choose(OutputFormat format) {
  model_.changeLive([format](RecordingEdit& edit) {
    if (format == OutputFormat::wide) {
      edit.format.reset();
    } else {
      edit.format = format;
    }
  });
  model_.endInteraction();
}

}  // namespace brimlet
