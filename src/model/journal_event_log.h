#pragma once

// events.json made from a take's journal without holding the take's events:
// the journal is read once into an index of 16 bytes per event (its time and
// where it lies), the index is sorted, and the events are read again in that
// order and written out one by one. The bytes are those that
// RecordingBundle::writeEvents writes for the same events, sorted.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "model/recording_bundle.h"
#include "model/take_journal.h"

namespace brimlet {

class JournalEventLog {
 public:
  // Which journal events go into the file (all when empty). Any thread.
  using Filter = std::function<bool(const InputEvent&)>;

  // Reads `journal` (see TakeJournalReader for the errors).
  explicit JournalEventLog(const std::filesystem::path& journal, Filter keep = nullptr);

  const TakeJournalRecords& records() const { return records_; }
  // The time of the earliest event kept; none without events.
  std::optional<double> firstTime() const;
  std::size_t size() const { return index_.size(); }

  // Writes events.json into `bundle` atomically, every time measured from
  // `origin`. Returns whether a key went down at or after the origin.
  // Throws std::system_error when the journal or the file fails; the file is
  // then not written.
  bool write(const RecordingBundle& bundle, double origin);

 private:
  // 16 bytes: a record's offset in its low 48 bits, its size above them.
  struct Entry {
    double t;
    std::uint64_t place;
  };
  TakeJournalReader reader_;
  TakeJournalRecords records_;
  std::vector<Entry> index_;
};

}  // namespace brimlet
