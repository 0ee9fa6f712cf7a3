#pragma once

// Records the mouse and keyboard of the whole desktop while a take runs.
// Events are stamped on the listening thread with the host clock, mapped
// through the shared pause clock and kept in memory; the controller adds
// its cursor, window and resume events to the same list. stop() hands the
// take's events out sorted by time.

#include <cstddef>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture/click_counter.h"
#include "capture/move_throttle.h"
#include "model/input_event.h"
#include "platform/input_monitor.h"

namespace brimlet {

class PauseClock;

class InputEventRecorderError : public std::runtime_error {
 public:
  enum class Case { tapCreationFailed };

  explicit InputEventRecorderError(Case which);
  Case which() const { return case_; }

 private:
  Case case_;
};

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

  // Clears the list and listens; returns once listening. Throws
  // InputEventRecorderError(tapCreationFailed) when the desktop's input
  // cannot be listened to, leaving no thread behind. Main thread: the
  // click count follows the desktop's double-click time and distance as
  // they are at the start.
  void start();
  // Ends listening and returns every event of the take sorted by `t` (equal
  // times in arrival order); the list is empty afterwards.
  std::vector<InputEvent> stop();

  // Adds an event whose `t` is a host-clock time; it is dropped when that
  // falls inside a pause, else kept with its recording time. Any thread.
  void append(InputEvent event);
  // Any thread.
  std::size_t eventCount() const;

 private:
  // On the listening thread.
  void handle(const platform::DesktopInput& input);

  std::unique_ptr<platform::InputMonitor> monitor_;
  std::shared_ptr<PauseClock> pauseClock_;

  mutable std::mutex lock_;  // guards events_
  std::vector<InputEvent> events_;

  // Used by the listening thread while it runs, by start() and stop() when not.
  ClickCounter clicks_{0.4, 5};
  MoveThrottle throttle_;
};

}  // namespace brimlet
