#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QUuid>
#include <optional>
#include <utility>
#include <vector>

#include "editor/preview_lane.h"

namespace brimlet {

class EditorTimeline;

// What an accessible element of the painted timeline stands for. Elements hold only this and
// look their block, handle or lane up in the model on every question, so they follow a live
// drag and edits taken over from disk; one whose block is gone is no longer valid.
struct TimelineElementKey {
  enum class Kind { trimStart, trimEnd, audioLane, block };

  Kind kind = Kind::block;
  PreviewLane lane;
  QUuid id;

  friend bool operator==(const TimelineElementKey&, const TimelineElementKey&) = default;
};

// The timeline widget to assistive technology: since one widget paints everything, its
// children are made up here: the two trim handles (adjustable in 0.1 s steps), one element per
// audio lane and one per block. The ruler and the playhead are hidden.
class TimelineAccessible : public QAccessibleWidget {
 public:
  explicit TimelineAccessible(EditorTimeline* timeline);
  ~TimelineAccessible() override;
  TimelineAccessible(const TimelineAccessible&) = delete;
  TimelineAccessible& operator=(const TimelineAccessible&) = delete;

  // Makes every EditorTimeline answer with this interface; idempotent.
  static void install();

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;

 private:
  std::vector<TimelineElementKey> keys() const;
  QAccessibleInterface* element(const TimelineElementKey& key) const;

  // Elements made so far, owned by Qt's accessibility cache under these ids.
  mutable std::vector<std::pair<TimelineElementKey, QAccessible::Id>> elements_;
};

// One made-up child of the timeline.
class TimelineAccessibleElement : public QAccessibleInterface,
                                  public QAccessibleValueInterface,
                                  public QAccessibleActionInterface {
 public:
  TimelineAccessibleElement(EditorTimeline* timeline, TimelineElementKey key)
      : timeline_(timeline), key_(std::move(key)) {}

  const TimelineElementKey& key() const { return key_; }

  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text type) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // The trim handles' value in seconds; they move only in steps, so setting does nothing.
  QVariant currentValue() const override;
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override;
  QVariant minimumValue() const override;
  QVariant minimumStepSize() const override;

  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  bool isHandle() const;
  // The element's place in view coordinates; empty when it is gone.
  std::optional<QRectF> viewRect() const;

  QPointer<EditorTimeline> timeline_;
  TimelineElementKey key_;
};

}  // namespace brimlet
