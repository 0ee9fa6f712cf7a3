#pragma once

#include <QString>
#include <string>

#include "platform/desktop_session.h"

class QWidget;

namespace brimlet {

// What the help window says for a permission anchor ("Privacy_Camera" ...).
// Linux has no privacy pane to open: each text says what the desktop needs.
struct PrivacyHelpText {
  QString title;
  QString text;
};
// None (empty title) for an anchor that names no permission. The text says
// what `session` needs (the running session's kind unless given).
PrivacyHelpText privacyHelpText(const std::string& anchor, platform::DesktopSessionKind session =
                                                               platform::desktopSessionKind());

// Shows the help window for `anchor`, one at a time, without blocking.
void showPrivacyHelp(const std::string& anchor, QWidget* parent = nullptr);

// Makes openPrivacySettings show this help window. Called once at start-up.
void installPrivacyHelp();

}  // namespace brimlet
