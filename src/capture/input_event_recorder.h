#pragma once

// Records the mouse and keyboard of the whole desktop while a take runs.
// Events are stamped on the listening thread with the host clock, mapped
// through the shared pause clock and handed to the take's sink (its
// journal, so that a long take does not grow in memory), or else kept in
// memory; the controller adds its cursor, window and resume events the same
// way. stop() hands the events kept in memory out sorted by time.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capture/click_counter.h"
#include "capture/move_throttle.h"
#include "model/input_event.h"
#include "platform/input_monitor.h"

namespace brimlet {

class PauseClock;

class InputEventRecorder {
 public:
  // Listens through `monitor` (the desktop's when null); keeps a pause clock
  // of its own until the controller hands over the shared one.
  explicit InputEventRecorder(std::unique_ptr<platform::InputMonitor> monitor = nullptr);
  ~InputEventRecorder();
  InputEventRecorder(const InputEventRecorder&) = delete;
  InputEventRecorder& operator=(const InputEventRecorder&) = delete;

  // Before a take only.
  void setPauseClock(std::shared_ptr<PauseClock> clock);

  // Where a take's events go, with their recording times, on the thread that
  // records them.
  using Sink = std::function<void(const InputEvent&)>;

  // Clears the list and listens; returns once listening. With a sink the
  // take's events go there and none is kept. Throws
  // RecordingError(inputUnavailable) when the desktop's input
  // cannot be listened to, leaving no thread behind. Main thread: the
  // click count follows the desktop's double-click time and distance as
  // they are at the start.
  void start(Sink sink = nullptr);
  // Ends listening and returns every event kept in memory sorted by `t`
  // (equal times in arrival order); the list is empty afterwards. With a
  // sink, the last events have reached it when this returns.
  std::vector<InputEvent> stop();

  // Adds an event whose `t` is a host-clock time; it is dropped when that
  // falls inside a pause, else kept with its recording time. Any thread.
  void append(InputEvent event);
  // Any thread.
  std::size_t eventCount() const;
  // The recording time at which the desktop's input stopped coming during
  // the take (the display server's connection broke); none while it comes.
  // Any thread.
  std::optional<double> lostAt() const;

 private:
  // On the listening thread.
  void handle(const platform::DesktopInput& input);

  std::unique_ptr<platform::InputMonitor> monitor_;
  std::shared_ptr<PauseClock> pauseClock_;

  mutable std::mutex lock_;  // guards events_, sink_, count_ and lostAt_
  std::vector<InputEvent> events_;
  Sink sink_;
  std::size_t count_ = 0;
  std::optional<double> lostAt_;

  // Used by the listening thread while it runs, by start() and stop() when not.
  ClickCounter clicks_{0.4, 5};
  MoveThrottle throttle_;
};

}  // namespace brimlet
