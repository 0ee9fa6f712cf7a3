#include "model/journal_event_log.h"

#include <algorithm>
#include <cmath>

#include "platform/atomic_file.h"

namespace brimlet {

namespace {

// One event as withFiniteValues leaves it.
void clearNonFinite(InputEvent& event) {
  for (std::optional<double>* value :
       {&event.x, &event.y, &event.scrollX, &event.scrollY, &event.width, &event.height}) {
    if (*value && !std::isfinite(**value)) value->reset();
  }
}

}  // namespace

JournalEventLog::JournalEventLog(const std::filesystem::path& journal, Filter keep)
    : reader_(journal) {
  records_ = reader_.readAll([&](const InputEvent& event, TakeJournalReader::EventPlace place) {
    // An event without a finite time has no place in the file.
    if (!std::isfinite(event.t) || (keep && !keep(event))) return;
    index_.push_back({event.t, place.offset, place.size});
  });
  // The recorders append nearly in time order: most takes need no sorting.
  const auto earlier = [](const Entry& a, const Entry& b) { return a.t < b.t; };
  if (!std::is_sorted(index_.begin(), index_.end(), earlier)) {
    std::stable_sort(index_.begin(), index_.end(), earlier);
  }
  index_.shrink_to_fit();
}

std::optional<double> JournalEventLog::firstTime() const {
  if (index_.empty()) return std::nullopt;
  return index_.front().t;
}

bool JournalEventLog::write(const RecordingBundle& bundle, double origin) {
  platform::AtomicFileStream out(bundle.eventsFile());
  // The form of EventLog{1, events} in the folder's encoding: its keys
  // sorted, "events" before "version".
  out.write("{\"events\":[");
  bool typing = false;
  bool first = true;
  for (const Entry& entry : index_) {
    InputEvent event = reader_.eventAt({entry.offset, entry.size});
    event.t -= origin;
    clearNonFinite(event);
    if (event.kind == InputEvent::Kind::keyDown && event.t >= 0) typing = true;
    if (!first) out.write(",");
    first = false;
    out.write(encodeRecordingJson(event));
  }
  out.write("],\"version\":1}");
  out.commit();
  return typing;
}

}  // namespace brimlet
