// The shell on a real X server: what its windows tell the window manager,
// the recording panel that never takes the focus, also when clicked, and
// the keyboard settings reading the combination the desktop grab holds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

#include "../../capture/controller_fixture.h"
#include "../../model/settings_fakes.h"
#include "app/brimlet_app.h"
#include "app/menu_bar_menu.h"
#include "app/recording_panel.h"
#include "app/taskbar_presence.h"
#include "app/window_scenes.h"
#include "platform/app_presence.h"
#include "platform/hot_key_grabber.h"
#include "platform/x11/x11_window_state.h"
#include "render/keystroke_timeline.h"
#include "settings/keyboard_page.h"
#include "support/stall_watchdog.h"
#include "ui/global_hot_key.h"
#include "ui/plain_hand_button.h"
#include "ui/shortcut_store.h"
#include "window_manager.h"

namespace brimlet {
namespace {

bool holds(QWidget& window, const std::string& state) {
  const std::vector<std::string> states = platform::netWmStateNames(*window.windowHandle());
  return std::find(states.begin(), states.end(), state) != states.end();
}

bool xdotool(const QStringList& arguments) {
  // The test's own wait for a tool, no stall of the windows'.
  const testing::StallWatchdogPause pause;
  QProcess process;
  process.start(QStringLiteral("xdotool"), arguments);
  return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

TEST(TaskbarPresence, WindowsSkipTheTaskbarExactlyWhileTheApplicationLivesInTheTray) {
  platform::DesktopAppPresence presence;
  TaskbarPresence taskbar(presence);
  QWidget window;
  window.resize(200, 100);

  presence.setActivationPolicy(platform::ActivationPolicy::accessory);
  window.show();
  ASSERT_TRUE(testing::waitUntil([&] { return window.windowHandle()->isExposed(); }, 5));
  EXPECT_TRUE(holds(window, "_NET_WM_STATE_SKIP_TASKBAR"));
  EXPECT_TRUE(holds(window, "_NET_WM_STATE_SKIP_PAGER"));

  presence.setActivationPolicy(platform::ActivationPolicy::regular);
  EXPECT_FALSE(holds(window, "_NET_WM_STATE_SKIP_TASKBAR")) << "a shown window follows the change";
  EXPECT_FALSE(holds(window, "_NET_WM_STATE_SKIP_PAGER"));

  // A window manager forgets a hidden window's states: each show gives them
  // again.
  window.hide();
  presence.setActivationPolicy(platform::ActivationPolicy::accessory);
  QWindow* handle = window.windowHandle();
  platform::setSkipsTaskbar(*handle, false);
  window.show();
  ASSERT_TRUE(testing::waitUntil([&] { return handle->isExposed(); }, 5));
  EXPECT_TRUE(holds(window, "_NET_WM_STATE_SKIP_TASKBAR"));

  // Dialogs too; tool windows are no taskbar's business.
  QWidget dialog(&window, Qt::Dialog);
  QWidget tool(nullptr, Qt::Tool);
  for (QWidget* other : {&dialog, &tool}) {
    other->resize(100, 60);
    other->show();
    ASSERT_TRUE(testing::waitUntil([&] { return other->windowHandle()->isExposed(); }, 5));
  }
  EXPECT_TRUE(holds(dialog, "_NET_WM_STATE_SKIP_TASKBAR"));
  EXPECT_FALSE(holds(tool, "_NET_WM_STATE_SKIP_TASKBAR"));
}

// A desktop tray as the X11 tray protocol has it: a window owning the
// screen's tray selection, announced to the root window. It docks nothing.
class TrayManager {
 public:
  TrayManager() : connection_(xcb_connect(nullptr, nullptr)) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S0");
    xcb_set_selection_owner(connection_, window_, selection, XCB_CURRENT_TIME);
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = screen->root;
    manager.type = atom("MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = window_;
    xcb_send_event(connection_, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&manager));
    xcb_flush(connection_);
  }
  ~TrayManager() { xcb_disconnect(connection_); }
  TrayManager(const TrayManager&) = delete;
  TrayManager& operator=(const TrayManager&) = delete;

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
  }

  xcb_connection_t* connection_;
  xcb_window_t window_ = 0;
};

// The application over the fixture's fakes.
class AppDesktop : public testing::ControllerTest {
 protected:
  std::unique_ptr<BrimletApp> makeApp() {
    RecordingController::Services services;
    services.recorders = recorders;
    services.looks = &looks;
    auto app = std::make_unique<BrimletApp>(defaults, std::make_unique<testing::FakeLoginItem>(),
                                            std::move(services));
    app->settings().setRecordingsFolder(recordings);
    return app;
  }
};

// At login the application may start before the panel that holds the tray.
using TrayDesktop = AppDesktop;

TEST_F(TrayDesktop, TheTrayItemComesWhenATrayStartsAfterTheApplication) {
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the test display already has a tray";
  const std::unique_ptr<BrimletApp> made = makeApp();
  BrimletApp& app = *made;
  ASSERT_TRUE(app.settings().showsInMenuBar());
  app.launch(false);
  testing::spin(0.3);
  EXPECT_EQ(app.trayIcon(), nullptr) << "a tray item with no tray to hold it";

  {
    TrayManager tray;
    ASSERT_TRUE(testing::waitUntil([&] { return app.trayIcon() != nullptr; }, 10))
        << "the tray that started later got no item";
    EXPECT_TRUE(app.trayIcon()->isVisible());
  }

  // Asked away by the settings, it stays away whatever the desktop offers.
  TrayManager again;
  app.settings().setShowsInMenuBar(false);
  EXPECT_EQ(app.trayIcon(), nullptr);
  testing::spin(2.5);
  EXPECT_EQ(app.trayIcon(), nullptr);
}

TEST_F(TrayDesktop, ALeftClickOnTheTrayItemOpensItsMenu) {
  TrayManager tray;
  const std::unique_ptr<BrimletApp> app = makeApp();
  app->launch(false);
  ASSERT_TRUE(testing::waitUntil([&] { return app->trayIcon() != nullptr; }, 10));
  QMenu* menu = app->trayMenu()->menu();
  ASSERT_FALSE(menu->isVisible());

  emit app->trayIcon()->activated(QSystemTrayIcon::Trigger);
  ASSERT_TRUE(testing::waitUntil([&] { return menu->isVisible(); }, 5))
      << "a left click left the menu closed";
  EXPECT_EQ(QApplication::activePopupWidget(), menu);
  // A second click while it is open opens no second one.
  emit app->trayIcon()->activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(menu->isVisible());
  menu->close();
}

// The keystroke overlay names keys as the desktop's layout types them.
class KeyboardLayoutDesktop : public AppDesktop {
 protected:
  static bool setLayout(const QString& layout) {
    return QProcess::execute(QStringLiteral("setxkbmap"), {layout}) == 0;
  }
  void TearDown() override { setLayout(QStringLiteral("us")); }
};

TEST_F(KeyboardLayoutDesktop, TheLaunchFollowsTheLayoutAndItsChanges) {
  ASSERT_TRUE(setLayout(QStringLiteral("de"))) << "setxkbmap is missing";
  const std::unique_ptr<BrimletApp> app = makeApp();
  app->launch(false);
  // Key code 16 is Y on a US keyboard and Z on a German one; 41 is ; and Ö.
  auto label = [](int keyCode) { return KeystrokeTimeline::keyLabel(keyCode, false); };
  EXPECT_TRUE(testing::waitUntil([&] { return label(16) == "z"; }, 10)) << label(16).value_or("");
  EXPECT_EQ(label(41), "\u00f6");
  EXPECT_EQ(KeystrokeTimeline::keyLabel(16, true), "Z");

  ASSERT_TRUE(setLayout(QStringLiteral("us")));
  EXPECT_TRUE(testing::waitUntil([&] { return label(16) == "y"; }, 10)) << label(16).value_or("");
  EXPECT_EQ(label(41), ";");
}

class RecordingPanelDesktop : public testing::ControllerTest {
 protected:
  RecordingPanelDesktop() { settings.setRecordingsFolder(recordings); }

  WindowScenes scenes;
  RecordingPanel panel{*controller, scenes};
};

TEST_F(RecordingPanelDesktop, ThePanelFloatsOnEveryDesktopAndLeavesTheFocusWhereItWas) {
  QWidget focused;
  focused.resize(300, 200);
  focused.move(100, 300);
  focused.show();
  focused.activateWindow();
  ASSERT_TRUE(testing::waitUntil([&] { return QApplication::activeWindow() == &focused; }, 5))
      << "the test's own window did not get the focus";

  record(displaySource());
  RecordingPanelView* view = panel.panel();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(testing::waitUntil([&] { return view->windowHandle()->isExposed(); }, 5));
  EXPECT_TRUE(holds(*view, "_NET_WM_STATE_STICKY"));
  EXPECT_TRUE(holds(*view, "_NET_WM_STATE_ABOVE"));
  EXPECT_EQ(platform::netWmDesktop(*view->windowHandle()), 0xFFFFFFFFu);
  testing::spin(0.3);
  EXPECT_EQ(QApplication::activeWindow(), &focused) << "showing the panel took the focus";

  // A real click on Pause, through the X server.
  const QPoint at = view->pauseButton()->mapToGlobal(view->pauseButton()->rect().center());
  ASSERT_TRUE(
      xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
  ASSERT_TRUE(testing::waitUntil([&] { return controller->isPaused(); }, 5))
      << "the click did not reach the panel";
  testing::spin(0.3);
  EXPECT_EQ(QApplication::activeWindow(), &focused) << "clicking the panel took the focus";
  EXPECT_FALSE(view->isPulsing());

  ASSERT_TRUE(run(controller->stop()));
  EXPECT_EQ(panel.panel(), nullptr);
  EXPECT_EQ(QApplication::activeWindow(), &focused);
}

TEST_F(RecordingPanelDesktop, WithoutACompositingManagerThePanelsShapeCutsItsCorners) {
  ASSERT_FALSE(platform::blendsTranslucentWindows()) << "the test desktop runs no compositor";
  record(displaySource());
  RecordingPanelView* view = panel.panel();
  ASSERT_NE(view, nullptr);
  const QRegion shape = view->mask();
  ASSERT_FALSE(shape.isEmpty()) << "the corners would show black";
  EXPECT_FALSE(shape.contains(QPoint(0, 0)));
  EXPECT_FALSE(shape.contains(QPoint(view->width() - 1, view->height() - 1)));
  EXPECT_TRUE(shape.contains(view->rect().center()));
  EXPECT_TRUE(shape.contains(QPoint(view->width() / 2, 0)));
  // Every pixel the shape keeps is drawn opaque: one left translucent
  // would show black at the capsule's edge.
  const QImage drawn = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const qreal ratio = drawn.devicePixelRatio();
  int translucent = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      const QPoint at(static_cast<int>(x / ratio), static_cast<int>(y / ratio));
      if (shape.contains(at) && qAlpha(drawn.pixel(x, y)) < 255) ++translucent;
    }
  }
  EXPECT_EQ(translucent, 0) << "pixels inside the shape are not opaque";
  ASSERT_TRUE(run(controller->stop()));
}

TEST_F(RecordingPanelDesktop, UnderAWindowManagerTheMainWindowComesBackWhereItWas) {
  testing::WindowManager openbox;
  ASSERT_TRUE(openbox.started()) << "openbox did not start";
  QWidget* main = scenes.openMain();
  ASSERT_TRUE(testing::waitUntil([&] { return main->windowHandle()->isExposed(); }, 5));
  // The person drags the window elsewhere (the window manager moves it).
  const QPoint placed = main->pos();
  ASSERT_TRUE(xdotool({"windowmove", QString::number(main->winId()), "340", "260"}));
  ASSERT_TRUE(testing::waitUntil([&] { return main->pos() != placed; }, 5));
  testing::spin(0.3);
  const QPoint place = main->pos();

  record(displaySource());
  ASSERT_TRUE(testing::waitUntil([&] { return !main->isVisible(); }, 5));
  testing::spin(0.3);
  ASSERT_TRUE(run(controller->stop()));
  ASSERT_TRUE(testing::waitUntil([&] { return main->windowHandle()->isExposed(); }, 5));
  testing::spin(0.5);
  EXPECT_EQ(main->pos(), place) << "the window manager placed the window anew";
}

// The desktop's grab of the hot key would take its presses from the page:
// while the page reads a combination, the key is let go of.
TEST(KeyboardPageDesktop, TheHotKeysOwnCombinationReachesThePageWhileItCaptures) {
  testing::SpyDefaults defaults;
  ShortcutStore store(defaults);
  std::unique_ptr<platform::HotKeyGrabber> grabber = platform::makeHotKeyGrabber();
  ASSERT_NE(grabber, nullptr) << "no X11 grabber on this display";
  GlobalHotKey hotKey(store, std::move(grabber));
  int takes = 0;
  hotKey.start([&] { ++takes; });
  ASSERT_FALSE(hotKey.registrationFailed());
  ASSERT_TRUE(xdotool({"key", "ctrl+alt+shift+r"}));
  ASSERT_TRUE(testing::waitUntil([&] { return takes == 1; }, 5)) << "the hot key is not held";

  QWidget window;
  auto* page = new KeyboardPage(defaults, store, &hotKey, &window);
  window.resize(700, 900);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(testing::waitUntil([&] { return QApplication::activeWindow() == &window; }, 5));
  page->keyButton(EditableShortcut::globalRecord)->click();
  page->keyButton(EditableShortcut::globalRecord)->setFocus();

  // A refused press keeps the capture, so the page is seen to read it.
  ASSERT_TRUE(xdotool({"key", "ctrl+e"}));
  ASSERT_TRUE(testing::waitUntil(
      [&] { return page->problem() && page->problem()->text == "Ctrl+E: Used by Export"; }, 5));
  ASSERT_TRUE(xdotool({"key", "ctrl+alt+shift+r"}));
  ASSERT_TRUE(testing::waitUntil([&] { return !page->recording(); }, 5))
      << "the page never saw the hot key's combination";
  EXPECT_EQ(takes, 1) << "the press started a take";
  EXPECT_FALSE(store.hasChanges()) << "the default itself leaves no override";

  ASSERT_TRUE(xdotool({"key", "ctrl+alt+shift+r"}));
  EXPECT_TRUE(testing::waitUntil([&] { return takes == 2; }, 5))
      << "the hot key was not taken again after the capture";
}

}  // namespace
}  // namespace brimlet
