#include "app/privacy_help.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include "capture/privacy_settings.h"

namespace brimlet {
namespace {

TEST(PrivacyHelp, EveryPermissionHasItsTextAndOthersNone) {
  for (const char* anchor :
       {screenCaptureAnchor, inputMonitoringAnchor, microphoneAnchor, cameraAnchor}) {
    const PrivacyHelpText help = privacyHelpText(anchor);
    EXPECT_FALSE(help.title.isEmpty()) << anchor;
    EXPECT_GT(help.text.size(), 40) << anchor;
  }
  EXPECT_TRUE(privacyHelpText("Privacy_Photos").title.isEmpty());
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
