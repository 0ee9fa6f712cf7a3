#include "app/privacy_help.h"

#include <QMessageBox>
#include <QPointer>

#include "capture/privacy_settings.h"

namespace brimlet {

PrivacyHelpText privacyHelpText(const std::string& anchor, platform::DesktopSessionKind session) {
  if (anchor == screenCaptureAnchor) {
    return {QStringLiteral("Screen Recording"),
            QStringLiteral("Brimlet records the screen through the display server. Run Brimlet in "
                           "a desktop session with a display (an X11 session, or a Wayland "
                           "session that offers screen sharing), then try again.")};
  }
  if (anchor == inputMonitoringAnchor && session == platform::DesktopSessionKind::wayland) {
    return {QStringLiteral("Input Monitoring"),
            QStringLiteral("Brimlet records clicks and keys from the input devices "
                           "(/dev/input/event*), which only members of the \"input\" group may "
                           "read. Add yourself to it by running\n\n"
                           "    sudo usermod -aG input $USER\n\n"
                           "in a terminal, then log out and in again. Without it, recordings "
                           "have no clicks or keys.")};
  }
  if (anchor == inputMonitoringAnchor) {
    return {QStringLiteral("Input Monitoring"),
            QStringLiteral("Brimlet records clicks and keys through the X Input extension "
                           "(version 2.1 or later) of the display server. Run Brimlet in a desktop "
                           "session whose X server offers it, then try again.")};
  }
  if (anchor == microphoneAnchor) {
    return {QStringLiteral("Microphone"),
            QStringLiteral("Brimlet records sound through the sound server (PulseAudio, or "
                           "PipeWire's PulseAudio service). Check that it runs in your session "
                           "and that your microphone is listed in the system's sound settings.")};
  }
  if (anchor == cameraAnchor) {
    return {QStringLiteral("Camera"),
            QStringLiteral("Brimlet records the camera through its video device (/dev/video0 and "
                           "so on). Connect the camera and make sure your user may open it: on "
                           "most systems that means being in the \"video\" group. Log out and in "
                           "again after a change of groups.")};
  }
  return {};
}

void showPrivacyHelp(const std::string& anchor, QWidget* parent) {
  const PrivacyHelpText help = privacyHelpText(anchor);
  if (help.title.isEmpty()) return;
  static QPointer<QMessageBox> open;
  if (open) open->close();
  auto* box =
      new QMessageBox(QMessageBox::Information, help.title, help.text, QMessageBox::Ok, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  open = box;
  box->open();
}

void installPrivacyHelp() {
  setPrivacySettingsPresenter([](const std::string& anchor) { showPrivacyHelp(anchor); });
}

}  // namespace brimlet
