#include "editor-ui/inspector/inspector_style.h"

#include <QApplication>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/desktop_font.h"
#include "ui/palette_colors.h"

namespace brimlet {

namespace {

QFont scaledFont(double factor) {
  QFont font = QApplication::font();
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * factor);
  return font;
}

}  // namespace

int inspectorContentWidth() { return textRoom(describedContentWidth); }

void fitLabelWidth(QLabel* label, int described) {
  label->setFixedWidth(std::max(textRoom(described), label->sizeHint().width()));
}

QFont calloutFont() { return scaledFont(0.95); }

QFont captionFont() { return scaledFont(0.85); }

QFont sectionTitleFont() {
  QFont font = scaledFont(1.0);
  font.setBold(true);
  return font;
}

void useSecondaryText(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, secondaryTextColor(palette));
  widget->setPalette(palette);
}

QLabel* makeNote(const QString& text, const QFont& font, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  label->setWordWrap(true);
  useSecondaryText(label);
  label->setMinimumWidth(inspectorContentWidth());
  return label;
}

void showOff(QWidget* widget, bool off) {
  widget->setEnabled(!off);
  if (off && widget->graphicsEffect() == nullptr) {
    auto* dim = new QGraphicsOpacityEffect(widget);
    dim->setOpacity(0.45);
    widget->setGraphicsEffect(dim);
  } else if (!off && widget->graphicsEffect() != nullptr) {
    widget->setGraphicsEffect(nullptr);
  }
}

QVBoxLayout* makeColumn(QWidget* widget, int spacing) {
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return layout;
}

QLabel* makeHeading(const QString& title, QWidget* parent) {
  auto* heading = new QLabel(title, parent);
  QFont font = captionFont();
  font.setWeight(QFont::DemiBold);
  heading->setFont(font);
  useSecondaryText(heading);
  return heading;
}

SwitchedColumn makeSwitchedColumn(QWidget* section, const QString& title,
                                  std::function<void(bool)> pressed) {
  QVBoxLayout* column = makeColumn(section, 16);
  SwitchedColumn made;
  made.toggle = new QCheckBox(title, section);
  made.toggle->setFont(calloutFont());
  QObject::connect(made.toggle, &QCheckBox::clicked, section, std::move(pressed));
  column->addWidget(made.toggle);
  made.controls = new QWidget(section);
  made.controlsColumn = makeColumn(made.controls, 16);
  column->addWidget(made.controls);
  return made;
}

}  // namespace brimlet
