#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "editor-ui/inspector/focus_picker.h"

class QCheckBox;
class QLabel;

namespace brimlet {

class FrameSlider;
class HoverHint;
class IconAction;
class LaneBlockActions;
class PreviewModel;
class ShortcutStore;

// The zoom lane's controls: where the selected zoom looks and whether it follows the cursor,
// how far it (or, with none selected, every zoom without its own amount) goes in, the motion
// blur, and the lane's block buttons with Use This Amount for All Zooms, Reset to the Shared
// Amount and Back to the Automatic Zooms. Sliders and the focus are live while dragged and one
// undo step when let go; the switch and the buttons are one undo step each.
class ZoomSection : public QWidget {
  Q_OBJECT

 public:
  ZoomSection(PreviewModel& model, ShortcutStore& shortcuts, QWidget* parent = nullptr,
              FocusPicker::StillMaker makeStill = FocusPicker::makeStill);

  // "Off" below 0.01, else the whole percent.
  static QString motionBlurText(double value);
  // What a motion blur slider value stores: none below 0.01, else the value rounded to a
  // multiple of 0.05, halves away from zero.
  static std::optional<double> storedMotionBlur(double value);

  QLabel* note() const { return note_; }
  FocusPicker* focusPicker() const { return picker_; }
  QCheckBox* followSwitch() const { return follow_; }
  QLabel* followCaption() const { return followCaption_; }
  FrameSlider* amount() const { return amount_; }
  QString amountHint() const;
  FrameSlider* motionBlur() const { return blur_; }
  QString motionBlurHint() const;
  LaneBlockActions* blockActions() const { return actions_; }
  IconAction* useForAll() const { return useForAll_; }
  IconAction* reset() const { return reset_; }
  IconAction* automatic() const { return automatic_; }

 private:
  void refresh();
  void changeAmount(double value);
  void changeMotionBlur(double value);

  PreviewModel& model_;
  QLabel* note_;
  FocusPicker* picker_;
  QWidget* followRow_;
  QCheckBox* follow_;
  QLabel* followCaption_;
  FrameSlider* amount_;
  HoverHint* amountHint_;
  FrameSlider* blur_;
  HoverHint* blurHint_;
  LaneBlockActions* actions_;
  IconAction* useForAll_;
  IconAction* reset_;
  IconAction* automatic_;
};

}  // namespace brimlet
