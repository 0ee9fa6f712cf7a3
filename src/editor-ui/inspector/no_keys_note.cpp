#include "editor-ui/inspector/no_keys_note.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "capture/privacy_settings.h"
#include "editor-ui/inspector/inspector_style.h"
#include "platform/capture_access.h"
#include "ui/hand_cursor.h"

namespace brimlet {

NoKeysNote::NoKeysNote(platform::CaptureAccess& access, QWidget* parent)
    : QWidget(parent), access_(access), hasPermission_(access.canListenToInput()) {
  QVBoxLayout* column = makeColumn(this, 8);
  text_ = makeNote({}, calloutFont(), this);
  column->addWidget(text_);
  allow_ = new QPushButton(QStringLiteral("Allow Input Monitoring…"), this);
  allow_->setFont(captionFont());
  handCursor(allow_);
  connect(allow_, &QPushButton::clicked, this, &NoKeysNote::allow);
  column->addWidget(allow_, 0, Qt::AlignLeft);
  refresh();
}

void NoKeysNote::allow() {
  // Nothing here asks the user: the desktop either lets this program listen or it does not,
  // and the help says what it takes when it does not.
  if (!access_.canListenToInput()) openPrivacySettings(inputMonitoringAnchor);
  hasPermission_ = access_.canListenToInput();
  refresh();
}

void NoKeysNote::refresh() {
  text_->setText(
      hasPermission_
          ? QStringLiteral("This take has no key presses: none were typed while "
                           "recording. Takes with typing show the pressed keys here.")
          : QStringLiteral("This take has no key presses because Input Monitoring was "
                           "off. Allow it, then record again to show the pressed keys."));
  allow_->setVisible(!hasPermission_);
}

}  // namespace brimlet
