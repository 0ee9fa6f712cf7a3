#include "model/journal_event_log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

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

constexpr int kOffsetBits = 48;

template <class T>
void appendNumber(std::string& out, T value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

template <class T>
void appendMember(std::string& out, bool& first, const char* key, const std::optional<T>& value) {
  if (!value) return;
  if (!first) out.push_back(',');
  first = false;
  out += key;
  appendNumber(out, *value);
}

// One event as encodeRecordingJson writes it (keys in byte order, numbers
// in their shortest form), without building its JSON tree: a long take's
// stop writes hundreds of thousands of them. Its values are finite.
void appendEvent(std::string& out, const InputEvent& e) {
  bool first = true;
  out.push_back('{');
  appendMember(out, first, "\"button\":", e.button);
  appendMember(out, first, "\"clickCount\":", e.clickCount);
  appendMember(out, first, "\"cursorID\":", e.cursorID);
  appendMember(out, first, "\"flags\":", e.flags);
  appendMember(out, first, "\"height\":", e.height);
  appendMember(out, first, "\"keyCode\":", e.keyCode);
  if (!first) out.push_back(',');
  out += "\"kind\":\"";
  out += enumName(e.kind);
  out += '"';
  first = false;
  appendMember(out, first, "\"scrollX\":", e.scrollX);
  appendMember(out, first, "\"scrollY\":", e.scrollY);
  out += ",\"t\":";
  appendNumber(out, e.t);
  appendMember(out, first, "\"width\":", e.width);
  appendMember(out, first, "\"x\":", e.x);
  appendMember(out, first, "\"y\":", e.y);
  out.push_back('}');
}

}  // namespace

JournalEventLog::JournalEventLog(const std::filesystem::path& journal, Filter keep)
    : reader_(journal) {
  // A move, the commonest event, takes 36 bytes: reserving for as many as
  // the file holds spares the index the copies of its growing.
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(journal, error);
  if (!error) index_.reserve(static_cast<std::size_t>(bytes / 36));
  records_ = reader_.readAll([&](const InputEvent& event, TakeJournalReader::EventPlace place) {
    // An event without a finite time has no place in the file.
    if (!std::isfinite(event.t) || (keep && !keep(event))) return;
    index_.push_back(
        {event.t, place.offset | (static_cast<std::uint64_t>(place.size) << kOffsetBits)});
  });
  // The recorders append nearly in time order: most takes need no sorting.
  const auto earlier = [](const Entry& a, const Entry& b) { return a.t < b.t; };
  if (!std::is_sorted(index_.begin(), index_.end(), earlier)) {
    std::stable_sort(index_.begin(), index_.end(), earlier);
  }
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
  std::string chunk;
  chunk.reserve(1 << 16);
  bool first = true;
  for (const Entry& entry : index_) {
    InputEvent event = reader_.eventAt({entry.place & ((std::uint64_t{1} << kOffsetBits) - 1),
                                        static_cast<std::uint32_t>(entry.place >> kOffsetBits)});
    event.t -= origin;
    clearNonFinite(event);
    if (!std::isfinite(event.t)) continue;  // as withFiniteValues leaves it
    if (event.kind == InputEvent::Kind::keyDown && event.t >= 0) typing = true;
    if (!first) chunk.push_back(',');
    first = false;
    appendEvent(chunk, event);
    if (chunk.size() >= (1 << 16) - 512) {
      out.write(chunk);
      chunk.clear();
    }
  }
  chunk += "],\"version\":1}";
  out.write(chunk);
  out.commit();
  return typing;
}

}  // namespace brimlet
