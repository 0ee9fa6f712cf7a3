#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <optional>

#include "model/rgb_color.h"

#include <QColorDialog>

namespace brimlet {

// A colour well's colour as the edit stores it: converted to sRGB, each component held within
// 0...1 in the 256 steps of its stored "#RRGGBB" form, opacity dropped; none for a colour that
// is not valid. A picked colour is thus equal to the colour read back from the file, and a well
// that shows a preset's colour gives back exactly that preset.
std::optional<RGBColor> rgbColorFromColor(const QColor& color);
QColor qColorFromRGB(const RGBColor& color);

class PreviewModel;

// A small button that shows a colour and opens the colour dialog on it. Every colour the person
// passes through in the dialog is reported as picked, so the owner can show it live;
// cancelling the dialog after such a change reports the colour it opened with. The shown colour is
// only ever the one its owner pushes (setColor); the title is the accessible name, never shown.
//
// Opening a well first commits what the model holds pending (most often another well's colour,
// still inside its 0.4 s wait): every change is built from the edit before the open
// interaction, so that colour would otherwise be dropped by this well's change. The two wells'
// colours are thus two undo steps. `model` must outlive the well.
class ColorWell : public QAbstractButton {
  Q_OBJECT

 public:
  ColorWell(const QString& title, PreviewModel& model, QWidget* parent = nullptr);
  ~ColorWell() override;

  void setColor(const QColor& color);
  const QColor& color() const { return color_; }
  // The open dialog, or null.
  QColorDialog* dialog() const { return dialog_; }

  QSize sizeHint() const override { return {44, 22}; }

 signals:
  void colorPicked(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void openDialog();

  PreviewModel& model_;
  QColor color_;
  QPointer<QColorDialog> dialog_;
  bool pickedSinceOpening_ = false;
};

}  // namespace brimlet
