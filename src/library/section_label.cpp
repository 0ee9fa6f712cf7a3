#include "library/section_label.h"

#include <QEvent>
#include <QVBoxLayout>

#include "ui/desktop_font.h"
#include "ui/palette_colors.h"

namespace brimlet {

SectionLabel::SectionLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  QFont caption = font();
  caption = desktopFont(caption, 11);
  caption.setWeight(QFont::DemiBold);
  caption.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
  setFont(caption);
  setCaption(text);
  applyColor();
}

void SectionLabel::setCaption(const QString& text) { setText(text.toUpper()); }

void SectionLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // The secondary colour follows a switch between the light and dark theme.
  if (event->type() == QEvent::ApplicationPaletteChange) applyColor();
}

void SectionLabel::applyColor() {
  QPalette own = palette();
  own.setColor(QPalette::WindowText, secondaryTextColor(QPalette()));
  setPalette(own);
}

CaptionedField::CaptionedField(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent), label_(new SectionLabel(title)), content_(content) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(label_, 0, Qt::AlignLeft);
  column->addWidget(content_);
}

}  // namespace brimlet
