#pragma once

#include <QObject>
#include <cstdint>
#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

namespace brimlet::platform {

// Tells when the X server's keyboard layout changes: a new keymap, a changed
// key map, or a switch to another group (the user's next layout). Holds a
// connection of its own to the display named by $DISPLAY and reads its XKB
// events on the thread that made it, which must run an event loop (the main
// thread). Without a display or without XKB it never signals.
class KeyboardLayoutWatcher : public QObject {
  Q_OBJECT

 public:
  explicit KeyboardLayoutWatcher(QObject* parent = nullptr);
  ~KeyboardLayoutWatcher() override;

  bool isWatching() const;

 signals:
  // Emitted once for each batch of events read together.
  void layoutChanged();

 private:
  void readEvents();

  struct ConnectionDeleter {
    void operator()(xcb_connection_t* connection) const;
  };
  std::unique_ptr<xcb_connection_t, ConnectionDeleter> connection_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::uint8_t xkbEventBase_ = 0;
};

}  // namespace brimlet::platform
