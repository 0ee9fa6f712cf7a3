#pragma once

#include <QWidget>

#include "model/cursor_style.h"
#include "model/rgb_color.h"

class QCheckBox;
class QLabel;

namespace brimlet {

class ColorWell;
class EqualSegments;
class FrameSlider;
class PreviewModel;

// The Cursor section's content: whether the pointer is shown, which pointer is drawn, its size
// and colour, the click effects with their colour and sound, and fading out while the pointer
// stands still. It edits the edit's cursor style in effect through the model only, stored as
// none when it equals the default: a switch or a kind at once, a slider when let go, a colour
// 0.4 s after the last change. While the pointer is hidden every control but "Show cursor"
// shows its value disabled.
class CursorSection : public QWidget {
  Q_OBJECT

 public:
  explicit CursorSection(PreviewModel& model, QWidget* parent = nullptr);

  // The colour a "Colour" well shows while the style has none, for a drawn pointer kind.
  static RGBColor unsetColor(CursorStyle::Kind kind);

  // The edit's cursor style, or the default one.
  CursorStyle cursorStyle() const;

  // One undo step each.
  void setShown(bool shown);
  void setKind(CursorStyle::Kind kind);
  void setFlag(bool CursorStyle::*field, bool value);
  // Live changes of a slider's drag; the model's endInteraction ends it.
  void changeScale(double value);
  void changeClickVolume(double value);
  // Stored in tenths of a second.
  void changeIdleDelay(double value);

  QCheckBox* showSwitch() const { return show_; }
  EqualSegments* kinds() const { return kinds_; }
  FrameSlider* size() const { return size_; }
  QWidget* colorRow() const { return colorRow_; }
  ColorWell* colorWell() const { return colorWell_; }
  QCheckBox* ripple() const { return ripple_; }
  QCheckBox* highlight() const { return highlight_; }
  QWidget* clickColorRow() const { return clickColorRow_; }
  ColorWell* clickColorWell() const { return clickColorWell_; }
  QCheckBox* clickSound() const { return clickSound_; }
  FrameSlider* volume() const { return volume_; }
  QCheckBox* hidesWhenIdle() const { return hidesWhenIdle_; }
  FrameSlider* after() const { return after_; }
  // Everything below "Show cursor".
  QWidget* controls() const { return controls_; }

 private:
  void refresh();
  // Applies `change` to the style in effect as one step of a gesture.
  void changeStyle(const std::function<void(CursorStyle&)>& change);
  QCheckBox* makeSwitch(const QString& title, const QString& hint, bool CursorStyle::*field);
  QWidget* makeColorRow(const QString& title, ColorWell*& well,
                        void (*apply)(CursorStyle&, const RGBColor&));
  FrameSlider* makeSlider(const QString& title, double minimum, double maximum,
                          QString (*label)(double), void (CursorSection::*change)(double));

  PreviewModel& model_;
  QCheckBox* show_;
  QWidget* controls_;
  EqualSegments* kinds_;
  FrameSlider* size_;
  QWidget* colorRow_;
  ColorWell* colorWell_ = nullptr;
  QCheckBox* ripple_;
  QCheckBox* highlight_;
  QWidget* clickColorRow_;
  ColorWell* clickColorWell_ = nullptr;
  QCheckBox* clickSound_;
  FrameSlider* volume_;
  QCheckBox* hidesWhenIdle_;
  FrameSlider* after_;
};

}  // namespace brimlet
