#include "ui/hover_hint.h"

#include <gtest/gtest.h>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QHoverEvent>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <memory>

#include "ui/hint_panel.h"

namespace brimlet {
namespace {

TEST(HintPlacement, CentredAboveThePointerAndKeptInsideTheArea) {
  // A 1280 × 800 screen whose top 28 pixels are a panel.
  const QRectF area(0, 28, 1280, 772);
  const QSizeF bubble(100, 30);
  struct Case {
    const char* what;
    QPointF pointer;
    QSizeF size;
    QPointF topLeft;
  };
  const Case cases[] = {
      {"centred, 18 above", {600, 400}, bubble, {550, 352}},
      {"10 from the right edge: 4 inside it", {1270, 400}, bubble, {1176, 352}},
      {"at the left edge: 4 inside it", {0, 400}, bubble, {4, 352}},
      {"exactly at the left limit", {54, 400}, bubble, {4, 352}},
      {"under the top panel: 22 below", {600, 40}, bubble, {550, 62}},
      {"top edge just fits", {600, 76}, bubble, {550, 28}},
      {"one pixel short of fitting", {600, 75}, bubble, {550, 97}},
      {"wider than the area: right limit", {600, 400}, {1400, 30}, {-124, 352}},
      {"no lower limit", {600, 1000}, bubble, {550, 952}},
      {"no screen: empty area at the origin", {600, 400}, bubble, {-104, 352}},
  };
  for (const Case& c : cases) {
    const QRectF visible = std::string_view(c.what).starts_with("no screen") ? QRectF() : area;
    EXPECT_EQ(hintPlacement(c.pointer, c.size, visible), c.topLeft) << c.what;
  }
  // A second screen to the right, with its own top.
  EXPECT_EQ(hintPlacement({1290, 300}, bubble, QRectF(1280, 0, 1920, 1080)), QPointF(1284, 252));
}

TEST(HintPanel, OneLineBubbleThatTakesNeitherClicksNorFocus) {
  HintPanel& panel = HintPanel::shared();
  EXPECT_EQ(&panel, &HintPanel::shared());
  const Qt::WindowFlags flags = panel.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
  EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));

  const QSize shortSize = panel.bubbleSize("Mute");
  const QSize longSize =
      panel.bubbleSize("Show the exported file in the file manager, next to the others");
  EXPECT_EQ(shortSize.height(), longSize.height());
  EXPECT_GT(longSize.width(), shortSize.width() * 4);
  // 11 and 6 pixels of padding and a 4-pixel margin around the text.
  EXPECT_EQ(panel.bubbleSize("").width(), 30);

  panel.showText("Mute", QPointF(600, 400));
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.size(), shortSize);
  EXPECT_EQ(panel.text(), "Mute");
  HintPanel::hideShared();
  EXPECT_FALSE(panel.isVisible());
}

TEST(HintPanel, DrawsEachLineOfAHintWithLineBreaks) {
  HintPanel& panel = HintPanel::shared();
  const QString title = QStringLiteral("Split Zoom at Playhead (S)");
  const QString reason =
      QStringLiteral("Move the playhead inside a block, at least 0.5 s from its edges.");
  const QSize one = panel.bubbleSize(title);
  const QSize both = panel.bubbleSize(title + "\n" + reason);
  // As wide as its widest line, one line higher.
  EXPECT_EQ(both.width(), panel.bubbleSize(reason).width());
  EXPECT_EQ(both.height() - one.height(), panel.fontMetrics().lineSpacing());

  panel.showText(title + "\n" + reason, QPointF(600, 400));
  EXPECT_EQ(panel.size(), both);
  const QImage picture = panel.grab().toImage();
  HintPanel::hideShared();
  // White text in the upper and in the lower half of the bubble.
  auto hasText = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        if (qGray(picture.pixel(x, y)) > 200 && qAlpha(picture.pixel(x, y)) > 200) return true;
      }
    }
    return false;
  };
  const int middle = picture.height() / 2;
  EXPECT_TRUE(hasText(0, middle));
  EXPECT_TRUE(hasText(middle, picture.height()));
}

class HoverHintTest : public ::testing::Test {
 protected:
  void SetUp() override { HintPanel::hideShared(); }
  void TearDown() override { HintPanel::hideShared(); }

  static void enter(QWidget& widget) {
    QEvent event(QEvent::Enter);
    QCoreApplication::sendEvent(&widget, &event);
  }
  static void leave(QWidget& widget) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
  }
  static bool shows(const QString& text) {
    return HintPanel::shared().isVisible() && HintPanel::shared().text() == text;
  }
  static bool waitUntilShown(const QString& text) {
    return QTest::qWaitFor([&] { return shows(text); }, 5000);
  }
};

TEST_F(HoverHintTest, ShowsAfterTheDelayAndHidesOnLeaving) {
  QWidget widget;
  HoverHint* hint = hoverHint(&widget, "Pause");
  EXPECT_EQ(hoverHint(&widget, "Pause"), hint);

  QElapsedTimer clock;
  clock.start();
  enter(widget);
  EXPECT_TRUE(hint->isPending());
  EXPECT_FALSE(HintPanel::shared().isVisible());
  ASSERT_TRUE(waitUntilShown("Pause"));
  EXPECT_GE(clock.elapsed(), HoverHint::delayMs);
  leave(widget);
  EXPECT_FALSE(HintPanel::shared().isVisible());

  // Leaving before the delay shows nothing.
  enter(widget);
  leave(widget);
  EXPECT_FALSE(hint->isPending());
  QTest::qWait(HoverHint::delayMs + 100);
  EXPECT_FALSE(HintPanel::shared().isVisible());
}

TEST_F(HoverHintTest, AControlThatMovedFromUnderThePointerShowsNothing) {
  QWidget window;
  window.resize(300, 200);
  auto* control = new QWidget(&window);
  control->setGeometry(10, 10, 100, 30);
  hoverHint(control, "Save Current Look\u2026");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QCursor::setPos(control->mapToGlobal(QPoint(50, 15)));
  enter(*control);
  ASSERT_TRUE(waitUntilShown("Save Current Look\u2026"));
  leave(*control);

  // Entered, then pushed down by a new row while the pointer rests: no
  // leave event comes, and no hint either.
  enter(*control);
  control->move(10, 120);
  QTest::qWait(HoverHint::delayMs + 150);
  EXPECT_FALSE(HintPanel::shared().isVisible());
}

TEST_F(HoverHintTest, OneHintAtATime) {
  QWidget first;
  QWidget second;
  QWidget silent;
  hoverHint(&first, "Record");
  HoverHint* secondHint = hoverHint(&second, "Library");
  hoverHint(&silent, "");

  enter(first);
  ASSERT_TRUE(waitUntilShown("Record"));
  // Moving to the next control hides the first hint at once.
  leave(first);
  enter(second);
  EXPECT_FALSE(HintPanel::shared().isVisible());
  EXPECT_TRUE(secondHint->isPending());
  ASSERT_TRUE(waitUntilShown("Library"));

  // A control without a text shows nothing and hides the other's hint.
  enter(silent);
  EXPECT_FALSE(HintPanel::shared().isVisible());
  QTest::qWait(HoverHint::delayMs + 100);
  EXPECT_FALSE(HintPanel::shared().isVisible());
}

TEST_F(HoverHintTest, AControlThatGoesAwayTakesItsHintAlong) {
  QWidget parent;
  auto* shown = new QWidget(&parent);
  auto* pending = new QWidget(&parent);
  parent.setGeometry(500, 500, 200, 100);
  parent.show();
  // Resting on the controls, which lie one over the other; the bubble comes
  // up above the pointer, clear of it.
  QCursor::setPos(parent.mapToGlobal(QPoint(20, 20)));
  HoverHint* pendingHint = hoverHint(pending, "Stop and save");
  hoverHint(shown, "Resume");

  enter(*shown);
  ASSERT_TRUE(waitUntilShown("Resume"));
  shown->hide();
  EXPECT_FALSE(HintPanel::shared().isVisible());

  enter(*pending);
  EXPECT_TRUE(pendingHint->isPending());
  pending->hide();
  QTest::qWait(HoverHint::delayMs + 100);
  EXPECT_FALSE(HintPanel::shared().isVisible());

  auto* doomed = new QWidget(&parent);
  hoverHint(doomed, "Move to Trash");
  enter(*doomed);
  ASSERT_TRUE(waitUntilShown("Move to Trash"));
  delete doomed;
  EXPECT_FALSE(HintPanel::shared().isVisible());
}

TEST_F(HoverHintTest, AMenuThatOpensTakesTheHintAway) {
  QWidget window;
  window.resize(300, 200);
  auto* sort = new QWidget(&window);
  sort->setGeometry(10, 10, 100, 30);
  HoverHint* sortHint = hoverHint(sort, "Sort");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QCursor::setPos(sort->mapToGlobal(QPoint(50, 15)));

  // Shown, then the control opens its menu: the bubble goes.
  enter(*sort);
  ASSERT_TRUE(waitUntilShown("Sort"));
  QMenu menu;
  menu.addAction("Name");
  menu.popup(sort->mapToGlobal(QPoint(0, 30)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
  EXPECT_FALSE(HintPanel::shared().isVisible());
  menu.hide();

  // Pending when the menu opens: it does not come up over the menu, nor
  // once the menu is closed; the next entering shows it again.
  leave(*sort);
  enter(*sort);
  menu.popup(sort->mapToGlobal(QPoint(0, 30)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
  EXPECT_FALSE(sortHint->isPending());
  QTest::qWait(HoverHint::delayMs + 150);
  EXPECT_FALSE(HintPanel::shared().isVisible());
  menu.hide();
}

TEST_F(HoverHintTest, PartsOfAControlEachWithItsOwnHint) {
  QWidget control;
  control.resize(200, 40);
  HoverHint* hint = hoverHint(&control, {});
  // The left half a button, the right half nothing.
  hint->setTextAt(
      [](QPoint point) { return point.x() < 100 ? QString("Move to Trash") : QString(); });
  auto move = [&](QPoint point) {
    QHoverEvent event(QEvent::HoverMove, point, control.mapToGlobal(point), point);
    QCoreApplication::sendEvent(&control, &event);
  };
  enter(control);
  move({20, 20});
  ASSERT_TRUE(waitUntilShown("Move to Trash"));
  // Within the same part the bubble stays; off it, it goes at once.
  move({30, 20});
  EXPECT_TRUE(shows("Move to Trash"));
  move({150, 20});
  EXPECT_FALSE(HintPanel::shared().isVisible());
  EXPECT_FALSE(hint->isPending());
  // Back on the part: the delay afresh.
  move({20, 20});
  EXPECT_TRUE(hint->isPending());
  EXPECT_FALSE(HintPanel::shared().isVisible());
  ASSERT_TRUE(waitUntilShown("Move to Trash"));
}

}  // namespace
}  // namespace brimlet
