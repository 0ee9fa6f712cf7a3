#pragma once

#include <QAbstractButton>
#include <string>
#include <string_view>

namespace brimlet {

// The filled, rounded button of the main actions. Its label is a symbol and
// a text, optionally followed by a quieter trailing text (a shortcut), in a
// semibold face of 14 pixels at a height of 40 or more and 13 below. `wide`
// stretches it over the width offered; otherwise it hugs its label with 16
// pixels each side. Shown at 80 % while pressed, at 50 % and with the
// default pointer while disabled.
class WideButton : public QAbstractButton {
  Q_OBJECT

 public:
  enum class Kind {
    record,   // white on red
    stop,     // inverted: the window colour on the text colour
    plain,    // text colour on the window colour, with a separator border
    primary,  // white on the accent colour
  };

  WideButton(Kind kind, int height, bool wide, QWidget* parent = nullptr);

  Kind kind() const { return kind_; }
  void setKind(Kind kind);
  bool isWide() const { return wide_; }

  // The symbol (symbols.h) before the text; empty for none.
  void setSymbol(std::string_view name);
  // Drawn 8 pixels after the text, smaller and at 70 %; empty for none.
  void setTrailingText(const QString& text);

  // The label's size for a button of `height`, in points beside a 13 pt
  // system font (see desktopFont).
  static int labelPointSize(double height);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int contentWidth() const;
  // The symbol is as tall as the label's letters are in pixels.
  int symbolSide() const;
  QFont trailingFont() const;

  Kind kind_;
  bool wide_;
  std::string symbol_;
  QString trailing_;
};

}  // namespace brimlet
