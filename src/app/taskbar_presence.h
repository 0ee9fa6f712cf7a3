#pragma once

// Keeps the application's windows out of the taskbar while the application
// lives in the system tray only (the accessory activation policy), and in it
// otherwise. Main thread only.

#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

namespace brimlet {

namespace platform {
class DesktopAppPresence;
}

class TaskbarPresence : public QObject {
  Q_OBJECT

 public:
  // `presence` must outlive this object.
  explicit TaskbarPresence(platform::DesktopAppPresence& presence, QObject* parent = nullptr);

  // Follows `window` (a top-level widget) until it is destroyed: each show
  // and each change of the policy give it the taskbar hint of the policy.
  void watch(QWidget* window);

  bool skipsTaskbar() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void apply(QWidget& window) const;
  void applyToAll();

  platform::DesktopAppPresence& presence_;
  std::vector<QPointer<QWidget>> windows_;
};

}  // namespace brimlet
