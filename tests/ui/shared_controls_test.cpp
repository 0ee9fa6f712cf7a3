#include <gtest/gtest.h>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include "ui/field_box.h"
#include "ui/hand_cursor.h"
#include "ui/palette_colors.h"
#include "ui/plain_hand_button.h"
#include "ui/wide_button.h"

namespace brimlet {
namespace {

QPalette lightPalette() {
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(246, 245, 244));
  palette.setColor(QPalette::WindowText, QColor(30, 30, 30));
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, QColor(30, 30, 30));
  palette.setColor(QPalette::Button, QColor(246, 245, 244));
  palette.setColor(QPalette::ButtonText, QColor(30, 30, 30));
  palette.setColor(QPalette::Highlight, QColor(53, 132, 228));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(150, 150, 150));
  return palette;
}

QPalette darkPalette() {
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(36, 36, 36));
  palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
  palette.setColor(QPalette::Base, QColor(30, 30, 30));
  palette.setColor(QPalette::Text, QColor(235, 235, 235));
  palette.setColor(QPalette::Button, QColor(48, 48, 48));
  palette.setColor(QPalette::ButtonText, QColor(235, 235, 235));
  palette.setColor(QPalette::Highlight, QColor(53, 132, 228));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 110, 110));
  return palette;
}

// The widget drawn over its palette's window colour, at one pixel per unit.
QImage drawn(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32);
  image.fill(widget.palette().color(QPalette::Window));
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

bool near(const QColor& a, const QColor& b, int tolerance = 6) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor mix(const QColor& over, const QColor& under, double opacity) {
  return QColor::fromRgbF(float(over.redF() * opacity + under.redF() * (1 - opacity)),
                          float(over.greenF() * opacity + under.greenF() * (1 - opacity)),
                          float(over.blueF() * opacity + under.blueF() * (1 - opacity)));
}

TEST(WideButton, LabelSizeFollowsTheHeight) {
  EXPECT_EQ(WideButton::labelPointSize(40), 14);
  EXPECT_EQ(WideButton::labelPointSize(52), 14);
  EXPECT_EQ(WideButton::labelPointSize(39.5), 13);
  EXPECT_EQ(WideButton::labelPointSize(32), 13);
  WideButton tall(WideButton::Kind::record, 40, true);
  // Sizes beside a 13 pt system font: here a share of the desktop's font.
  EXPECT_DOUBLE_EQ(tall.font().pointSizeF(), QApplication::font().pointSizeF() * 14 / 13);
  EXPECT_EQ(tall.font().weight(), QFont::DemiBold);
  EXPECT_DOUBLE_EQ(WideButton(WideButton::Kind::plain, 32, false).font().pointSizeF(),
                   QApplication::font().pointSizeF());
}

TEST(WideButton, HugsItsLabelOrFillsTheWidthOffered) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* hugging = new WideButton(WideButton::Kind::plain, 32, false);
  hugging->setText("Show Export");
  auto* wide = new WideButton(WideButton::Kind::record, 40, true);
  wide->setText("Record");
  layout->addWidget(hugging);
  layout->addWidget(wide);
  window.resize(400, 120);
  window.show();
  const int label = QFontMetrics(hugging->font()).horizontalAdvance("Show Export");
  EXPECT_EQ(hugging->width(), label + 32);
  EXPECT_EQ(hugging->height(), 32);
  EXPECT_EQ(wide->width(), layout->contentsRect().width());
  EXPECT_EQ(wide->height(), 40);
  // A symbol adds its side and 6 pixels.
  hugging->setSymbol("folder");
  EXPECT_EQ(hugging->sizeHint().width(), label + 32 + QFontInfo(hugging->font()).pixelSize() + 6);
}

TEST(WideButton, KindsInTheLightAndTheDarkTheme) {
  for (const QPalette& palette : {lightPalette(), darkPalette()}) {
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    struct Case {
      WideButton::Kind kind;
      QColor background;
    };
    const Case cases[] = {
        {WideButton::Kind::record, systemRedColor(palette)},
        {WideButton::Kind::stop, text},
        {WideButton::Kind::plain, window},
        {WideButton::Kind::primary, accentColor(palette)},
    };
    for (const Case& c : cases) {
      WideButton button(c.kind, 40, false);
      button.setPalette(palette);
      button.resize(120, 40);
      const QImage image = drawn(button);
      // A point of the background clear of the label and of the corners.
      EXPECT_TRUE(near(image.pixelColor(6, 20), c.background)) << int(c.kind);
      // Only the plain kind has a border, inside its edge.
      const bool bordered = !near(image.pixelColor(0, 20), c.background, 2);
      EXPECT_EQ(bordered, c.kind == WideButton::Kind::plain) << int(c.kind);
    }
    WideButton stop(WideButton::Kind::stop, 40, false);
    EXPECT_EQ(isDarkPalette(palette), palette.color(QPalette::Window).lightness() < 128);
    (void)stop;
  }
}

TEST(WideButton, DimsWhenDisabledOrPressedAndLosesTheHand) {
  const QPalette palette = lightPalette();
  const QColor red = systemRedColor(palette);
  const QColor window = palette.color(QPalette::Window);
  WideButton button(WideButton::Kind::record, 40, false);
  button.setPalette(palette);
  button.resize(120, 40);
  EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
  button.setDown(true);
  EXPECT_TRUE(near(drawn(button).pixelColor(6, 20), mix(red, window, 0.8), 3));
  button.setDown(false);
  button.setEnabled(false);
  EXPECT_TRUE(near(drawn(button).pixelColor(6, 20), mix(red, window, 0.5), 3));
  EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
  button.setEnabled(true);
  EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
}

TEST(HandCursor, FollowsTheEnabledState) {
  QWidget parent;
  QWidget child(&parent);
  handCursor(&child);
  handCursor(&child);
  EXPECT_EQ(child.findChildren<HandCursor*>().size(), 1);
  EXPECT_EQ(child.cursor().shape(), Qt::PointingHandCursor);
  parent.setEnabled(false);  // disabled through its parent
  EXPECT_EQ(child.cursor().shape(), Qt::ArrowCursor);
  parent.setEnabled(true);
  EXPECT_EQ(child.cursor().shape(), Qt::PointingHandCursor);
}

TEST(PlainHandButton, TakesClicksAnywhereInItsRectangleAlsoOverItsContent) {
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* button = new PlainHandButton;
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(10, 10, 10, 10);
  auto* label = new QLabel("Take 1");
  row->addWidget(label);
  layout->addWidget(button);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSignalSpy clicks(button, &QAbstractButton::clicked);
  const QPoint overLabel = label->mapTo(&window, label->rect().center());
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, overLabel);
  const QPoint inMargin = button->mapTo(&window, QPoint(3, 3));
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, inMargin);
  EXPECT_EQ(clicks.count(), 2);
  EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
}

TEST(FieldBox, KeepsItsHeightAndTakesClicksInsideItsRoundedShape) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* box = new FieldBox(36);
  auto* tall = new QLabel("A label far taller than the box");
  tall->setMinimumHeight(80);
  box->contentLayout()->addWidget(tall);
  layout->addWidget(box);
  window.resize(300, 120);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(box->height(), 36);
  QSignalSpy clicks(box, &FieldBox::clicked);
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, 18));  // in the padding
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(1, 1));   // outside the corner
  EXPECT_EQ(clicks.count(), 1);
}

// The controls of this library side by side in both themes. With
// BRIMLET_SNAPSHOT_DIR set, the pictures are kept there to be looked at.
TEST(SharedControls, LightAndDarkGallery) {
  for (const auto& [name, palette] :
       {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
    QWidget window;
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto* field = new FieldBox(36);
    auto* symbol = new PlainHandButton;
    symbol->setSymbol("rectangle.dashed", secondaryTextColor(palette));
    field->contentLayout()->addWidget(symbol);
    auto* edit = new QLineEdit("Take 3");
    edit->setFrame(false);
    QPalette clear = palette;
    clear.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(clear);
    field->contentLayout()->addWidget(edit, 1);
    column->addWidget(field);

    auto* record = new WideButton(WideButton::Kind::record, 40, true);
    record->setText("Record");
    record->setSymbol("record.circle.fill");
    record->setTrailingText("Ctrl+Alt+Shift+R");
    column->addWidget(record);
    auto* stop = new WideButton(WideButton::Kind::stop, 40, true);
    stop->setText("Stop");
    stop->setSymbol("stop.fill");
    column->addWidget(stop);

    auto* row = new QHBoxLayout;
    for (auto [kind, text] : {std::pair{WideButton::Kind::plain, "Show Export"},
                              std::pair{WideButton::Kind::primary, "Export"}}) {
      auto* button = new WideButton(kind, 32, false);
      button->setText(text);
      if (kind == WideButton::Kind::plain) button->setSymbol("folder");
      row->addWidget(button);
    }
    auto* disabled = new WideButton(WideButton::Kind::primary, 32, false);
    disabled->setText("Disabled");
    disabled->setEnabled(false);
    row->addWidget(disabled);
    row->addStretch();
    for (const char* icon : {"pause.fill", "stop.fill", "trash", "folder", "gearshape"}) {
      auto* button = new PlainHandButton;
      button->setSymbol(icon);
      row->addWidget(button);
    }
    auto* link = new PlainHandButton;
    link->setText("Change…");
    row->addWidget(link);
    column->addLayout(row);

    window.resize(460, 220);
    window.show();
    const QImage image = window.grab().toImage();
    EXPECT_TRUE(near(drawn(*stop).pixelColor(8, 20), palette.color(QPalette::WindowText)));
    if (const QByteArray dir = qgetenv("BRIMLET_SNAPSHOT_DIR"); !dir.isEmpty()) {
      image.save(QString::fromLocal8Bit(dir) + "/shared-controls-" + name + ".png");
    }
  }
}

}  // namespace
}  // namespace brimlet
