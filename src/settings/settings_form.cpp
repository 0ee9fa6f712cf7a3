#include "settings/settings_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/palette_colors.h"

namespace brimlet {

namespace {

constexpr int kCornerRadius = 8;
constexpr int kRowPadding = 10;

}  // namespace

void makeSecondaryText(QLabel* label) {
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 0.85);
  label->setFont(font);
  QPalette colors = label->palette();
  colors.setColor(QPalette::WindowText, secondaryTextColor(colors));
  label->setPalette(colors);
  label->setWordWrap(true);
}

SettingsSection::SettingsSection(QWidget* parent) : QFrame(parent), rows_(new QVBoxLayout(this)) {
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
}

QWidget* SettingsSection::addRowWidget() {
  // The separator above a row belongs to it, so that a row hidden with its
  // content leaves no double line behind.
  auto* row = new QWidget(this);
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (rowCount_++ > 0) {
    auto* line = new QFrame(row);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette colors = line->palette();
    colors.setColor(QPalette::WindowText, separatorColor(colors));
    line->setPalette(colors);
    line->setFixedHeight(1);
    auto* indent = new QHBoxLayout;
    indent->setContentsMargins(kRowPadding, 0, 0, 0);
    indent->addWidget(line);
    column->addLayout(indent);
  }
  auto* content = new QWidget(row);
  column->addWidget(content);
  rows_->addWidget(row);
  return content;
}

QLabel* SettingsSection::addRow(const QString& label, QWidget* control, const QString& hint) {
  return addRow(label, control, hint.isEmpty() ? nullptr : new QLabel(hint));
}

QLabel* SettingsSection::addRow(const QString& label, QWidget* control, QLabel* hintLabel) {
  QWidget* row = addRowWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(kRowPadding + 2, kRowPadding, kRowPadding + 2, kRowPadding);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new QLabel(label, row);
  title->setWordWrap(true);
  texts->addWidget(title);
  if (hintLabel != nullptr) {
    hintLabel->setParent(row);
    makeSecondaryText(hintLabel);
    texts->addWidget(hintLabel);
  }
  layout->addLayout(texts, 1);
  control->setParent(row);
  layout->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
  return hintLabel;
}

QWidget* SettingsSection::addWideRow(QWidget* control) {
  QWidget* row = addRowWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(kRowPadding + 2, kRowPadding, kRowPadding + 2, kRowPadding);
  control->setParent(row);
  layout->addWidget(control);
  return row->parentWidget();
}

void SettingsSection::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
  const QPalette& colors = palette();
  painter.fillPath(path, groupedCardColor(colors));
  painter.setPen(QPen(separatorColor(colors), 1));
  painter.drawPath(path);
}

SettingsForm::SettingsForm(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
  column_->setContentsMargins(20, 12, 20, 20);
  column_->setSpacing(6);
  column_->addStretch(1);
}

SettingsSection* SettingsForm::addSection(const QString& header, QWidget* accessory) {
  const int at = column_->count() - 1;  // before the closing stretch
  int inserted = 0;
  if (column_->count() > 1) {
    column_->insertSpacing(at, 14);
    ++inserted;
  }
  if (!header.isEmpty()) {
    auto* title = new QLabel(header, this);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    title->setContentsMargins(4, 0, 0, 2);
    if (accessory == nullptr) {
      column_->insertWidget(at + inserted++, title);
    } else {
      auto* row = new QHBoxLayout;
      row->setContentsMargins(0, 0, 0, 0);
      row->addWidget(title, 1, Qt::AlignBottom);
      accessory->setParent(this);
      row->addWidget(accessory, 0, Qt::AlignRight | Qt::AlignBottom);
      column_->insertLayout(at + inserted++, row);
    }
  }
  auto* section = new SettingsSection(this);
  column_->insertWidget(at + inserted, section);
  return section;
}

QLabel* SettingsForm::addFooter(const QString& text) {
  auto* footer = new QLabel(text, this);
  makeSecondaryText(footer);
  footer->setContentsMargins(4, 2, 4, 0);
  column_->insertWidget(column_->count() - 1, footer);
  return footer;
}

}  // namespace brimlet
