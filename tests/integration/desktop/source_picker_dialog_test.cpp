#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QListWidget>
#include <QTest>
#include <cstring>

#include "app/source_picker_dialog.h"
#include "capture/source_picker.h"
#include "desktop_support.h"

namespace brimlet {
namespace {

using testing::waitUntil;

// A top-level window of "another application": a window of its own
// connection with the class and title the test gives.
class ForeignWindow {
 public:
  ForeignWindow(const char* appClass, const char* title, QRect frame) {
    connection_ = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    const std::uint32_t background = screen->white_pixel;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root,
                      static_cast<std::int16_t>(frame.x()), static_cast<std::int16_t>(frame.y()),
                      static_cast<std::uint16_t>(frame.width()),
                      static_cast<std::uint16_t>(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, &background);
    std::string classes = std::string(appClass) + '\0' + appClass + '\0';
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(classes.size()),
                        classes.data());
    const xcb_atom_t name = atom("_NET_WM_NAME");
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, name, atom("UTF8_STRING"), 8,
                        static_cast<std::uint32_t>(std::strlen(title)), title);
    xcb_map_window(connection_, window_);
    xcb_aux_sync();
  }
  ~ForeignWindow() { xcb_disconnect(connection_); }

  std::uint32_t id() const { return window_; }

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
  }
  void xcb_aux_sync() {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0;
};

struct PickerFixture {
  SourcePicker picker{std::make_unique<DialogSourcePickerPresenter>()};
  std::vector<PickedSource> picks;
  int closes = 0;
  std::vector<std::string> errors;

  PickerFixture() {
    picker.onPick = [this](const PickedSource& picked) { picks.push_back(picked); };
    picker.onError = [this](const std::string& error) { errors.push_back(error); };
    picker.onClose = [this] { ++closes; };
  }

  SourcePickerDialog* present() {
    picker.present();
    SourcePickerDialog* dialog = nullptr;
    waitUntil([&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<SourcePickerDialog*>(widget); found && found->isVisible()) {
          dialog = found;
        }
      }
      return dialog != nullptr;
    });
    return dialog;
  }
};

QStringList titles(const QListWidget* list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
  return texts;
}

TEST(SourcePickerDialog, ListsDisplaysAndOtherWindowsAndReturnPicksTheFirstDisplay) {
  if (!testing::haveDisplay()) GTEST_SKIP() << "needs an X server";
  ForeignWindow plan("Editor", "Plan", QRect(50, 50, 300, 200));
  ForeignWindow untitled("Editor", "", QRect(400, 50, 300, 200));
  QWidget own;
  own.setWindowTitle("Brimlet's own window");
  own.setGeometry(QRect(50, 400, 300, 200));
  own.show();
  ASSERT_TRUE(waitUntil([&] { return own.isVisible(); }));

  PickerFixture fixture;
  SourcePickerDialog* dialog = fixture.present();
  ASSERT_NE(dialog, nullptr);
  const QStringList shown = titles(dialog->list());
  const platform::ShareableContent content = dialog->content();  // the dialog goes on closing
  ASSERT_FALSE(content.displays.empty());
  EXPECT_EQ(shown.size(), static_cast<qsizetype>(content.displays.size() + content.windows.size()));
  EXPECT_TRUE(shown.contains("Editor: Plan")) << shown.join(", ").toStdString();
  EXPECT_TRUE(shown.contains("Editor")) << shown.join(", ").toStdString();
  EXPECT_FALSE(shown.contains("Brimlet's own window"));
  for (const platform::ShareableWindow& window : content.windows) {
    EXPECT_NE(window.windowID, own.winId());
    EXPECT_NE(window.windowID, dialog->winId());
  }
  EXPECT_EQ(dialog->list()->currentRow(), 0);
  EXPECT_EQ(dialog->list()->currentItem()->text(),
            QString::fromStdString(content.displays[0].name.value_or("Display")));

  QTest::keyClick(dialog->list(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return fixture.closes > 0; }));
  testing::spin(0.1);
  EXPECT_EQ(fixture.closes, 1);
  ASSERT_EQ(fixture.picks.size(), 1u);
  EXPECT_EQ(fixture.picks[0].source.kind, RecordingMeta::Source::Kind::display);
  EXPECT_EQ(fixture.picks[0].source.displayID, content.displays[0].displayID);
  EXPECT_EQ(fixture.picks[0].filter.style, platform::ContentFilter::Style::display);
}

TEST(SourcePickerDialog, EscapeClosesWithoutAChoiceAndADoubleClickPicks) {
  if (!testing::haveDisplay()) GTEST_SKIP() << "needs an X server";
  ForeignWindow plan("Editor", "Plan", QRect(50, 50, 300, 200));
  PickerFixture fixture;
  SourcePickerDialog* dialog = fixture.present();
  ASSERT_NE(dialog, nullptr);
  QTest::keyClick(dialog->list(), Qt::Key_Right);
  QTest::keyClick(dialog->list(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return fixture.closes > 0; }));
  testing::spin(0.1);
  EXPECT_EQ(fixture.closes, 1);
  EXPECT_TRUE(fixture.picks.empty());
  EXPECT_TRUE(fixture.errors.empty());

  dialog = fixture.present();
  ASSERT_NE(dialog, nullptr);
  QListWidget* list = dialog->list();
  const QList<QListWidgetItem*> found = list->findItems("Editor: Plan", Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  const QPoint centre = list->visualItemRect(found[0]).center();
  // An item view takes a double click only after a press on the same item.
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
  ASSERT_TRUE(waitUntil([&] { return fixture.closes > 1; }));
  testing::spin(0.1);
  EXPECT_EQ(fixture.closes, 2);
  ASSERT_EQ(fixture.picks.size(), 1u);
  EXPECT_EQ(fixture.picks[0].title, "Editor: Plan");
  EXPECT_EQ(fixture.picks[0].source.windowID, plan.id());
  EXPECT_EQ(fixture.picks[0].source.appName, "Editor");
  EXPECT_EQ(fixture.picks[0].source.title, "Plan");
}

}  // namespace
}  // namespace brimlet
