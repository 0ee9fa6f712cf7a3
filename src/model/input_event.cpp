#include "model/input_event.h"

#include <algorithm>
#include <cmath>

namespace brimlet {

JsonValue InputEvent::toJson() const {
  JsonValue out = JsonValue::object({{"t", t}, {"kind", toJsonValue(kind)}});
  putOptional(out, "x", x);
  putOptional(out, "y", y);
  putOptional(out, "button", button);
  putOptional(out, "clickCount", clickCount);
  putOptional(out, "scrollX", scrollX);
  putOptional(out, "scrollY", scrollY);
  putOptional(out, "keyCode", keyCode);
  putOptional(out, "flags", flags);
  putOptional(out, "cursorID", cursorID);
  putOptional(out, "width", width);
  putOptional(out, "height", height);
  return out;
}

InputEvent InputEvent::fromJson(const Decoder& decoder) {
  InputEvent event;
  event.t = decoder.required<double>("t");
  event.kind = decoder.required<Kind>("kind");
  event.x = decoder.optional<double>("x");
  event.y = decoder.optional<double>("y");
  event.button = decoder.optional<std::int64_t>("button");
  event.clickCount = decoder.optional<std::int64_t>("clickCount");
  event.scrollX = decoder.optional<double>("scrollX");
  event.scrollY = decoder.optional<double>("scrollY");
  event.keyCode = decoder.optional<std::int64_t>("keyCode");
  event.flags = decoder.optional<std::uint64_t>("flags");
  event.cursorID = decoder.optional<std::int64_t>("cursorID");
  event.width = decoder.optional<double>("width");
  event.height = decoder.optional<double>("height");
  return event;
}

JsonValue EventLog::toJson() const {
  return JsonValue::object({{"version", version}, {"events", toJsonValue(events)}});
}

EventLog EventLog::fromJson(const Decoder& decoder) {
  return {decoder.required<std::int64_t>("version"),
          decoder.required<std::vector<InputEvent>>("events")};
}

void sortEventsByTime(std::vector<InputEvent>& events) {
  // A plain `<` on NaN breaks the strict weak order that stable_sort needs.
  std::stable_sort(events.begin(), events.end(), [](const InputEvent& a, const InputEvent& b) {
    if (std::isnan(a.t)) return false;
    if (std::isnan(b.t)) return true;
    return a.t < b.t;
  });
}

EventLog withFiniteValues(EventLog log) {
  auto clear = [](std::optional<double>& value) {
    if (value && !std::isfinite(*value)) value.reset();
  };
  std::erase_if(log.events, [](const InputEvent& event) { return !std::isfinite(event.t); });
  for (InputEvent& event : log.events) {
    clear(event.x);
    clear(event.y);
    clear(event.scrollX);
    clear(event.scrollY);
    clear(event.width);
    clear(event.height);
  }
  return log;
}

}  // namespace brimlet
