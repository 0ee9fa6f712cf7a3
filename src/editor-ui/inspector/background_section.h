#pragma once

#include <QWidget>
#include <vector>

#include "model/frame_style.h"

class QLabel;
class QPushButton;

namespace brimlet {

class ColorWell;
class EqualSegments;
class PreviewModel;
class Swatch;

// The Background section's content: the kind of fill (Gradient, Color, Image, None) and, for
// the kind in effect, its preset swatches and custom colour wells, the image's thumbnail and
// chooser, or the note of the empty frame. It changes only the fill of the frame style in
// effect: a press commits one undo step, a colour well changes the edit live and the model
// commits 0.4 s after the last change. Every part follows the model's edit.
class BackgroundSection : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { gradient, color, image, none };

  explicit BackgroundSection(PreviewModel& model, QWidget* parent = nullptr);

  EqualSegments* kindPicker() const { return kinds_; }
  const std::vector<Swatch*>& gradientSwatches() const { return gradientSwatches_; }
  const std::vector<Swatch*>& colorSwatches() const { return colorSwatches_; }
  ColorWell* topWell() const { return topWell_; }
  ColorWell* bottomWell() const { return bottomWell_; }
  ColorWell* colorWell() const { return colorWell_; }
  QLabel* thumbnail() const { return thumbnail_; }
  QPushButton* chooseImageButton() const { return chooseImage_; }
  // The part shown for each kind, in the order of Kind.
  QWidget* part(Kind kind) const { return parts_[static_cast<std::size_t>(kind)]; }

 private:
  void refresh();
  void chooseKind(Kind kind);
  // Puts `fill` into the frame style in effect and commits, stored as none when the style
  // then equals the default.
  void commitFill(const FrameStyle::Fill& fill);
  QWidget* makeGradientPart();
  QWidget* makeColorPart();
  QWidget* makeImagePart();
  QWidget* makeNonePart();

  PreviewModel& model_;
  EqualSegments* kinds_;
  std::vector<QWidget*> parts_;
  std::vector<Swatch*> gradientSwatches_;
  std::vector<Swatch*> colorSwatches_;
  ColorWell* topWell_ = nullptr;
  ColorWell* bottomWell_ = nullptr;
  ColorWell* colorWell_ = nullptr;
  // The gradient's colours as the custom row shows them, exactly as stored: a well keeps the
  // other one as it is.
  RGBColor shownTop_;
  RGBColor shownBottom_;
  QLabel* thumbnail_ = nullptr;
  QPushButton* chooseImage_ = nullptr;
};

}  // namespace brimlet
