#pragma once

#include <QAbstractButton>
#include <string>
#include <string_view>

namespace brimlet {

// A transport button of the editor: a symbol in a 30-pixel circle with a 1-pixel ring inside
// it; the circle is the hit area. A checkable one shows white on the accent colour while checked
// (the loop and inspector toggles); a plain one the text colour on the window colour.
class RoundSymbolButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int diameter = 30;

  explicit RoundSymbolButton(QWidget* parent = nullptr);

  void setSymbol(std::string_view name);
  const std::string& symbol() const { return symbol_; }
  // The symbol's side in pixels: 12 for the toggles, 14 for play.
  void setSymbolSize(int size);
  // Quieter (secondary) symbol colour while unchecked: the toggles.
  void setQuietWhenOff(bool quiet);

  QSize sizeHint() const override { return {diameter, diameter}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::string symbol_;
  int symbolSize_ = 14;
  bool quietWhenOff_ = false;
};

}  // namespace brimlet
