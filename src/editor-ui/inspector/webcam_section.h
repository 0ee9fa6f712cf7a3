#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;

namespace brimlet {

class CornerPicker;
class EqualSegments;
class FrameSlider;
class IconAction;
class LaneBlockActions;
class PreviewModel;
class ShortcutStore;

// The webcam bubble's controls: the shared "Show webcam" switch, then the look (shape, corner,
// size, radius of the square) of the selected webcam block or, with none selected, of all
// blocks, and the webcam lane's block buttons. While the bubble is off everything but the switch
// shows its values disabled. Every change is one undo step, a drag when it is let go.
class WebcamSection : public QWidget {
  Q_OBJECT

 public:
  WebcamSection(PreviewModel& model, ShortcutStore& shortcuts, QWidget* parent = nullptr);

  // The value label of the "Radius" row: twice the fraction of the side, in whole percent.
  static QString radiusText(double value);

  bool isShown() const;
  void setShown(bool shown);

  QCheckBox* showSwitch() const { return show_; }
  QLabel* heading() const { return heading_; }
  EqualSegments* shapes() const { return shapes_; }
  CornerPicker* corners() const { return corners_; }
  FrameSlider* size() const { return size_; }
  FrameSlider* radius() const { return radius_; }
  QWidget* lookControls() const { return look_; }
  LaneBlockActions* blockActions() const { return actions_; }
  IconAction* useForAll() const { return useForAll_; }
  IconAction* reset() const { return reset_; }

 private:
  void refresh();

  PreviewModel& model_;
  QCheckBox* show_;
  QWidget* look_;
  QLabel* heading_;
  EqualSegments* shapes_;
  CornerPicker* corners_;
  FrameSlider* size_;
  FrameSlider* radius_;
  LaneBlockActions* actions_;
  IconAction* useForAll_;
  IconAction* reset_;
};

}  // namespace brimlet
