// The painted timeline to assistive technology: its made-up children, a block's label and
// value, and the trim handles adjusted through their actions.

#include <gtest/gtest.h>

#include <QAccessible>

#include "editor-ui/timeline/editor_timeline.h"
#include "editor_test_support.h"

namespace brimlet {
namespace {

using editor_testing::speedSpan;

class TimelineAccessibleTest : public editor_testing::EditorModelTest {
 protected:
  TimelineAccessibleTest() : EditorModelTest(15) {}

  QAccessibleInterface& timeline() {
    RecordingEdit edit;
    edit.speedSpans = std::vector<SpeedSpan>{speedSpan(1.5, 4, 2), speedSpan(10, 12, 0)};
    recording.writeEdit(edit);
    loaded();
    widget = std::make_unique<EditorTimeline>(*model);
    widget->resize(int(TimelineLayout::lanesX()) + 1500, widget->height());
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget.get());
    EXPECT_NE(face, nullptr);
    return *face;
  }

  // The child with this name; fails the test when there is none.
  static QAccessibleInterface* named(QAccessibleInterface& parent, const QString& name) {
    for (int i = 0; i < parent.childCount(); ++i) {
      QAccessibleInterface* child = parent.child(i);
      if (child != nullptr && child->text(QAccessible::Name) == name) return child;
    }
    ADD_FAILURE() << "no child named " << name.toStdString();
    return nullptr;
  }

  ~TimelineAccessibleTest() override { widget.reset(); }

  std::unique_ptr<EditorTimeline> widget;
};

TEST_F(TimelineAccessibleTest, BlocksAreNamedButtonsWithTheirSpanAsValue) {
  QAccessibleInterface& face = timeline();
  QStringList names;
  for (int i = 0; i < face.childCount(); ++i) {
    QAccessibleInterface* child = face.child(i);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(face.indexOfChild(child), i);
    EXPECT_EQ(child->parent(), &face);
    names << child->text(QAccessible::Name);
  }
  EXPECT_TRUE(names.contains("Trim start"));
  EXPECT_TRUE(names.contains("Trim end"));
  EXPECT_TRUE(names.contains("Cut"));

  QAccessibleInterface* block = named(face, "Speed 2x");
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->text(QAccessible::Value), "0:01.5 to 0:04.0");
  EXPECT_EQ(block->role(), QAccessible::Button);
  EXPECT_FALSE(block->state().selected);
  EXPECT_EQ(face.childAt(block->rect().center().x(), block->rect().center().y()), block);

  // Pressing selects without a seek or an undo step.
  block->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(model->selectedSpeedSpanID(), (*model->edit().speedSpans)[0].id);
  EXPECT_TRUE(block->state().selected);
  EXPECT_EQ(model->currentTime(), 0);
  EXPECT_EQ(undoStack.count(), 0);
}

TEST_F(TimelineAccessibleTest, TrimHandlesStepByATenthAsOneUndoStepEach) {
  QAccessibleInterface& face = timeline();
  QAccessibleInterface* start = named(face, "Trim start");
  QAccessibleInterface* end = named(face, "Trim end");
  ASSERT_NE(start, nullptr);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(start->text(QAccessible::Value), "0:00.0");
  EXPECT_EQ(end->text(QAccessible::Value), "0:15.0");
  ASSERT_NE(start->valueInterface(), nullptr);

  start->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
  EXPECT_EQ(model->edit().trimStart, 0.1);
  EXPECT_EQ(start->text(QAccessible::Value), "0:00.1");
  EXPECT_DOUBLE_EQ(start->valueInterface()->currentValue().toDouble(), 0.1);
  EXPECT_EQ(undoStack.count(), 1);

  end->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
  EXPECT_NEAR(*model->edit().trimEnd, 14.9, 1e-9);
  EXPECT_EQ(undoStack.count(), 2);
  model->undo();
  EXPECT_EQ(model->edit().trimEnd, std::nullopt);
}

}  // namespace
}  // namespace brimlet
