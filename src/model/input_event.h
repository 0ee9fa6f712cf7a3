#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "model/json_coding.h"

namespace brimlet {

// One recorded mouse, keyboard, cursor or window event. Positions are global
// screen points; readers treat every field but `t` and `kind` as possibly
// absent, whatever the kind.
struct InputEvent {
  enum class Kind { move, drag, mouseDown, mouseUp, scroll, keyDown, keyUp, flags, cursor, window };

  // Seconds from the take's origin (its first screen frame); may be negative.
  double t = 0;
  Kind kind = Kind::move;
  std::optional<double> x;
  std::optional<double> y;
  // 0 left, 1 right, 2 and above other buttons.
  std::optional<std::int64_t> button;
  std::optional<std::int64_t> clickCount;
  // Whole numbers of points.
  std::optional<double> scrollX;
  std::optional<double> scrollY;
  // A macOS virtual key code.
  std::optional<std::int64_t> keyCode;
  // macOS modifier flags (shift 0x20000, control 0x40000, option 0x80000,
  // command 0x100000, caps lock 0x10000) and device bits.
  std::optional<std::uint64_t> flags;
  // The `id` of a CursorImageInfo of the same take.
  std::optional<std::int64_t> cursorID;
  // The recorded window's size, in points.
  std::optional<double> width;
  std::optional<double> height;

  bool operator==(const InputEvent&) const = default;

  JsonValue toJson() const;
  static InputEvent fromJson(const Decoder& decoder);
};

// The contents of events.json: the events in ascending order of `t`, events
// with equal times in the order they were recorded.
struct EventLog {
  std::int64_t version = 1;
  std::vector<InputEvent> events;

  bool operator==(const EventLog&) const = default;

  JsonValue toJson() const;
  static EventLog fromJson(const Decoder& decoder);
};

// The log as events.json can hold it: an event whose `t` is NaN or infinite
// is left out, and any other non-finite value becomes absent. A single bad
// reading (a scroll delta of NaN, say) must not make the whole file, and with
// it the rest of the take's files, unwritable.
EventLog withFiniteValues(EventLog log);

// Orders the events by `t`, ascending, keeping the recorded order of equal
// times. An event whose `t` is NaN goes after all others, so that the order
// stays well defined.
void sortEventsByTime(std::vector<InputEvent>& events);

template <>
struct EnumNames<InputEvent::Kind> {
  using Kind = InputEvent::Kind;
  static constexpr std::array<std::pair<Kind, const char*>, 10> items{{
      {Kind::move, "move"},
      {Kind::drag, "drag"},
      {Kind::mouseDown, "mouseDown"},
      {Kind::mouseUp, "mouseUp"},
      {Kind::scroll, "scroll"},
      {Kind::keyDown, "keyDown"},
      {Kind::keyUp, "keyUp"},
      {Kind::flags, "flags"},
      {Kind::cursor, "cursor"},
      {Kind::window, "window"},
  }};
};

}  // namespace brimlet
