#pragma once

#include <QWidget>
#include <vector>

#include "model/recording_meta.h"

namespace brimlet {

class FrameSlider;
class HoverHint;
class IconAction;
class LaneBlockActions;
class PlainHandButton;
class PreviewModel;
class ShortcutStore;

// One recorded track's controls: its volume with a mute button, the own volume of its selected
// block, and its lane's block buttons with Reset while one of its blocks is selected. A track
// at full volume is stored as no volume; a drag is one undo step, so is each mute press.
class AudioTrackGroup : public QWidget {
  Q_OBJECT

 public:
  AudioTrackGroup(PreviewModel& model, AudioTrack::Kind kind, ShortcutStore& shortcuts,
                  QWidget* parent = nullptr);
  ~AudioTrackGroup() override;

  AudioTrack::Kind kind() const { return kind_; }
  PlainHandButton* muteButton() const { return mute_; }
  QString muteHint() const;
  FrameSlider* volume() const { return volume_; }
  // Shown only while a block of this track is selected.
  FrameSlider* blockVolume() const { return blockVolume_; }
  LaneBlockActions* blockActions() const { return actions_; }
  IconAction* reset() const { return reset_; }
  // The symbol of the mute button as drawn.
  const char* muteSymbol() const;

 private:
  void refresh();
  double trackVolume() const;
  void setTrackVolume(double value);

  PreviewModel& model_;
  AudioTrack::Kind kind_;
  PlainHandButton* mute_;
  HoverHint* muteHint_;
  FrameSlider* volume_;
  FrameSlider* blockVolume_;
  QWidget* blockRow_;
  LaneBlockActions* actions_;
  IconAction* reset_;
};

// The Audio section's content: one group per recorded track, in the model's order.
class AudioSection : public QWidget {
  Q_OBJECT

 public:
  AudioSection(PreviewModel& model, ShortcutStore& shortcuts, QWidget* parent = nullptr);

  const std::vector<AudioTrackGroup*>& groups() const { return groups_; }
  AudioTrackGroup* group(AudioTrack::Kind kind) const;

 private:
  void rebuild();

  PreviewModel& model_;
  ShortcutStore& shortcuts_;
  std::vector<AudioTrackGroup*> groups_;
};

}  // namespace brimlet
