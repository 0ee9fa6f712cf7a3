#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace brimlet {

namespace platform {
class CaptureAccess;
}

// The Keystrokes section's content for a take without key presses: why there are none, and,
// while this program may not listen to the keyboard, a button that asks for it and otherwise
// opens the help for Input Monitoring. Whether it may listen is read when the note is made and
// after each press of the button, not otherwise.
class NoKeysNote : public QWidget {
  Q_OBJECT

 public:
  // `access` must outlive the note.
  explicit NoKeysNote(platform::CaptureAccess& access, QWidget* parent = nullptr);

  bool hasPermission() const { return hasPermission_; }
  QLabel* text() const { return text_; }
  QPushButton* allowButton() const { return allow_; }

 private:
  void allow();
  void refresh();

  platform::CaptureAccess& access_;
  bool hasPermission_;
  QLabel* text_;
  QPushButton* allow_;
};

}  // namespace brimlet
