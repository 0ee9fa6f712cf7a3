#pragma once

#include <QLabel>
#include <QWidget>

namespace brimlet {

// A small caption over a group of controls: the text in upper case, 11
// pixels semibold with 0.3 pixels of letter spacing, in the secondary
// colour.
class SectionLabel : public QLabel {
  Q_OBJECT

 public:
  explicit SectionLabel(const QString& text, QWidget* parent = nullptr);
  void setCaption(const QString& text);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyColor();
};

// A SectionLabel over one control, 6 pixels apart, leading-aligned.
class CaptionedField : public QWidget {
  Q_OBJECT

 public:
  // Takes `content` as its child.
  CaptionedField(const QString& title, QWidget* content, QWidget* parent = nullptr);

  SectionLabel* label() const { return label_; }
  QWidget* content() const { return content_; }

 private:
  SectionLabel* label_;
  QWidget* content_;
};

}  // namespace brimlet
