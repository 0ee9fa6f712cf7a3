#pragma once

// Keeps the application's windows out of the taskbar while the application
// lives in the system tray only (the accessory activation policy), and in it
// otherwise: every top-level window and dialog of the application, as it is
// shown and whenever the policy changes. Main thread only.

#include <QObject>

class QWidget;

namespace brimlet {

namespace platform {
class DesktopAppPresence;
}

class TaskbarPresence : public QObject {
  Q_OBJECT

 public:
  // Follows the windows of the running QApplication from now on. `presence`
  // must outlive this object.
  explicit TaskbarPresence(platform::DesktopAppPresence& presence, QObject* parent = nullptr);

  bool skipsTaskbar() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void apply(QWidget& window) const;
  void applyToAll();

  platform::DesktopAppPresence& presence_;
};

}  // namespace brimlet
