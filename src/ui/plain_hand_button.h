#pragma once

#include <QAbstractButton>
#include <QColor>
#include <optional>
#include <string>
#include <string_view>

namespace brimlet {

// A borderless button for icons, text links, rows and cards: its label (a
// symbol, a text, or both, or child widgets in a layout of its own) drawn
// without a bezel, dimmed while pressed and in the palette's disabled
// colours while disabled, with the pointing hand while enabled. The whole
// rectangle takes clicks: child widgets let the pointer through to it.
class PlainHandButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit PlainHandButton(QWidget* parent = nullptr);

  // The symbol (symbols.h) before the text: the theme's icon where the
  // desktop theme has one, else ours in the button's text colour; or ours in
  // `color`. An empty name shows none.
  void setSymbol(std::string_view name);
  void setSymbol(std::string_view name, const QColor& color);
  // The symbol's side in device-independent pixels (16 unless set).
  void setSymbolSize(int size);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void childEvent(QChildEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::string symbol_;
  std::optional<QColor> symbolColor_;
  int symbolSize_ = 16;
};

}  // namespace brimlet
