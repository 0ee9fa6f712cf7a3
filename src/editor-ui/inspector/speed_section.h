#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace brimlet {

class EqualSegments;
class HoverHint;
class LaneBlockActions;
class PreviewModel;
class ShortcutStore;

// The speed lane's controls: Cut or a speed for the selected block and whether its sound is off
// while sped up, the lane's block buttons, the typing speed-up and the result's length. Every
// change is one undo step through the model; the only state of its own is the message of the
// last typing speed-up, forgotten with the view.
class SpeedSection : public QWidget {
  Q_OBJECT

 public:
  SpeedSection(PreviewModel& model, ShortcutStore& shortcuts, QWidget* parent = nullptr);
  ~SpeedSection() override;

  // The picker's options, in order: a cut, then 2×, 4× and 8×.
  static constexpr double speedChoices[] = {0, 2, 4, 8};
  // "Cut" for 0 or less, else the whole number followed by "×".
  static QString speedTitle(double speed);
  // The index of `speed`'s option once held to what plays (0, else 1 to 16); -1 when none.
  static int choiceIndex(double speed);
  // The message of a typing speed-up that added `count` blocks.
  static QString typingResultText(int count);

  QLabel* note() const { return note_; }
  EqualSegments* picker() const { return picker_; }
  QCheckBox* soundSwitch() const { return sound_; }
  LaneBlockActions* blockActions() const { return actions_; }
  QPushButton* typingButton() const { return typing_; }
  QString typingHint() const;
  QLabel* typingResultLabel() const { return result_; }
  QLabel* lengthLabel() const { return length_; }

 private:
  void refresh();
  void speedUpTyping();

  PreviewModel& model_;
  std::optional<QString> typingResult_;
  QLabel* note_;
  QLabel* selectedTitle_;
  EqualSegments* picker_;
  QCheckBox* sound_;
  LaneBlockActions* actions_;
  QPushButton* typing_;
  HoverHint* typingHint_;
  QLabel* result_;
  QLabel* length_;
};

}  // namespace brimlet
