#include "capture/input_event_recorder.h"

#include <QGuiApplication>
#include <QStyleHints>

#include "capture/pause_clock.h"
#include "capture/recording_error.h"
#include "platform/host_clock.h"

namespace brimlet {

InputEventRecorder::InputEventRecorder(std::unique_ptr<platform::InputMonitor> monitor)
    : monitor_(monitor ? std::move(monitor) : platform::makeDesktopInputMonitor()),
      pauseClock_(std::make_shared<PauseClock>()) {}

InputEventRecorder::~InputEventRecorder() { monitor_->stop(); }

void InputEventRecorder::setPauseClock(std::shared_ptr<PauseClock> clock) {
  pauseClock_ = std::move(clock);
}

void InputEventRecorder::start(Sink sink) {
  monitor_->stop();
  {
    const std::scoped_lock guard(lock_);
    events_.clear();
    sink_ = std::move(sink);
    count_ = 0;
    lostAt_.reset();
  }
  double interval = 0.4;
  double distance = 5;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    interval = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
    distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
  }
  clicks_ = ClickCounter(interval, distance);
  throttle_.reset();
  monitor_->setOnLost([this] {
    // Inside a pause this is the pause's start, as the take sees it.
    const double now = platform::hostTimeSeconds();
    const double at = now - pauseClock_->pausedDuration(now);
    const std::scoped_lock guard(lock_);
    lostAt_ = at;
  });
  if (!monitor_->start([this](const platform::DesktopInput& input) { handle(input); })) {
    throw RecordingError(RecordingError::Case::inputUnavailable);
  }
}

std::vector<InputEvent> InputEventRecorder::stop() {
  monitor_->stop();
  if (std::optional<InputEvent> last = throttle_.flush()) append(std::move(*last));
  std::vector<InputEvent> taken;
  {
    const std::scoped_lock guard(lock_);
    taken.swap(events_);
    sink_ = nullptr;
  }
  sortEventsByTime(taken);
  return taken;
}

void InputEventRecorder::append(InputEvent event) {
  // The pause clock's lock is taken and released before ours.
  const std::optional<double> time = pauseClock_->recordingTime(event.t);
  if (!time) return;
  event.t = *time;
  // The sink is called under the lock, so that stop() knows none is still
  // under way once it took the sink away; the journal's append is short.
  const std::scoped_lock guard(lock_);
  ++count_;
  if (sink_) {
    sink_(event);
  } else {
    events_.push_back(std::move(event));
  }
}

std::size_t InputEventRecorder::eventCount() const {
  const std::scoped_lock guard(lock_);
  return count_;
}

std::optional<double> InputEventRecorder::lostAt() const {
  const std::scoped_lock guard(lock_);
  return lostAt_;
}

void InputEventRecorder::handle(const platform::DesktopInput& input) {
  using Type = platform::DesktopInput::Type;
  InputEvent event;
  event.t = platform::hostTimeSeconds();
  event.x = input.x;
  event.y = input.y;
  switch (input.type) {
    case Type::move:
    case Type::drag:
      event.kind = input.type == Type::move ? InputEvent::Kind::move : InputEvent::Kind::drag;
      if (input.type == Type::drag) event.button = input.button;
      if (std::optional<InputEvent> kept = throttle_.pass(event)) append(std::move(*kept));
      return;
    case Type::buttonDown:
      event.kind = InputEvent::Kind::mouseDown;
      event.button = input.button;
      event.clickCount = clicks_.press(input.button, event.t, input.x, input.y);
      break;
    case Type::buttonUp:
      event.kind = InputEvent::Kind::mouseUp;
      event.button = input.button;
      event.clickCount = clicks_.release(input.button);
      break;
    case Type::scroll:
      event.kind = InputEvent::Kind::scroll;
      event.scrollX = input.scrollX;
      event.scrollY = input.scrollY;
      break;
    case Type::keyDown:
    case Type::keyUp:
    case Type::flagsChanged:
      if (input.autorepeat) return;
      event.kind = input.type == Type::keyDown ? InputEvent::Kind::keyDown
                   : input.type == Type::keyUp ? InputEvent::Kind::keyUp
                                               : InputEvent::Kind::flags;
      event.keyCode = input.keyCode;
      event.flags = input.flags;
      break;
  }
  if (std::optional<InputEvent> pending = throttle_.flush()) append(std::move(*pending));
  append(std::move(event));
}

}  // namespace brimlet
