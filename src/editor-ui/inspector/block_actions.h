#pragma once

#include <QWidget>
#include <functional>
#include <string_view>
#include <vector>

#include "editor/preview_lane.h"
#include "model/recording_meta.h"

class QHBoxLayout;

namespace brimlet {

class PlainHandButton;
class PreviewModel;
class ShortcutStore;

// Why a split button is disabled: "Move the playhead inside a block, at least 0.5 s from its
// edges.", the number in the user's locale; made once per process.
const QString& splitBlockHint();

// A small icon button whose title is its hover hint and accessible name, never shown. While
// disabled with a reason, the hint adds the reason on a second line and the accessible
// description carries it.
class IconAction : public QWidget {
  Q_OBJECT

 public:
  IconAction(std::string_view systemImage, std::function<void()> action, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  void setEnabledState(bool enabled, const QString& disabledReason = {});
  const QString& title() const { return title_; }
  // The text of the hover hint as it stands.
  QString hintText() const;
  PlainHandButton* button() const { return button_; }

 private:
  void updateTexts();

  PlainHandButton* button_;
  QString title_;
  QString reason_;
};

// The row that ends a lane's section: its block buttons on the left, the section's own buttons
// on the right, at least 8 apart.
class BlockActions : public QWidget {
  Q_OBJECT

 public:
  explicit BlockActions(QWidget* parent = nullptr);

  void addLeading(QWidget* widget);
  void addTrailing(QWidget* widget);

 private:
  QHBoxLayout* leading_;
  QHBoxLayout* trailing_;
};

// The block buttons of one timeline lane (add at the playhead, split under it, remove the
// selected block) with the section's further buttons after them. Titles follow the user's
// shortcuts, enabled states the playhead, the blocks and the selection, as they change.
struct LaneBlock;

class LaneBlockActions : public BlockActions {
  Q_OBJECT

 public:
  // `trackName` names an audio lane ("System Sound", "Microphone"); unused for other lanes.
  LaneBlockActions(PreviewModel& model, PreviewLane lane, ShortcutStore& shortcuts,
                   QString trackName = {}, QWidget* parent = nullptr);

  IconAction* add() const { return add_; }
  IconAction* split() const { return split_; }
  IconAction* remove() const { return remove_; }

  // The blocks of the lane as (start, end) pairs, and whether it has a selected block.
  std::vector<std::pair<double, double>> blocks() const;
  bool hasSelection() const;

 private:
  void refresh();
  std::vector<LaneBlock> testedBlocks() const;

  PreviewModel& model_;
  PreviewLane lane_;
  ShortcutStore& shortcuts_;
  QString trackName_;
  IconAction* add_;
  IconAction* split_;
  IconAction* remove_;
};

}  // namespace brimlet
