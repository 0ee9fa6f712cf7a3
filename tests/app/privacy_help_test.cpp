#include "app/privacy_help.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include "capture/privacy_settings.h"

namespace brimlet {
namespace {

TEST(PrivacyHelp, EveryPermissionHasItsTextAndOthersNone) {
  using platform::DesktopSessionKind;
  for (const DesktopSessionKind session : {DesktopSessionKind::x11, DesktopSessionKind::wayland}) {
    for (const char* anchor :
         {screenCaptureAnchor, inputMonitoringAnchor, microphoneAnchor, cameraAnchor}) {
      const PrivacyHelpText help = privacyHelpText(anchor, session);
      EXPECT_FALSE(help.title.isEmpty()) << anchor;
      EXPECT_GT(help.text.size(), 40) << anchor;
    }
    EXPECT_TRUE(privacyHelpText("Privacy_Photos", session).title.isEmpty());
  }
  // Wayland's input permission is membership of the input group, and its
  // help says how to get it.
  const QString wayland = privacyHelpText(inputMonitoringAnchor, DesktopSessionKind::wayland).text;
  EXPECT_TRUE(wayland.contains("sudo usermod -aG input $USER")) << wayland.toStdString();
  EXPECT_TRUE(wayland.contains("log out and in")) << wayland.toStdString();
  EXPECT_FALSE(
      privacyHelpText(inputMonitoringAnchor, DesktopSessionKind::x11).text.contains("usermod"));
}

TEST(PrivacyHelp, OpeningTheSettingsShowsOneHelpWindow) {
  installPrivacyHelp();
  openPrivacySettings(cameraAnchor);
  openPrivacySettings(microphoneAnchor);
  QApplication::processEvents();
  int shown = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box == nullptr || !box->isVisible()) continue;
    shown += 1;
    EXPECT_EQ(box->windowTitle(), "Microphone");
    box->close();
  }
  EXPECT_EQ(shown, 1);
  setPrivacySettingsPresenter({});
}

}  // namespace
}  // namespace brimlet
