#pragma once

// The journal of a take: what the stop would write into the recording
// folder, kept on disk while the take runs, so that a take whose program
// dies (a crash, a kill, a power cut) can be completed afterwards. It lives
// in the recording folder as "recording.journal" and is removed once the
// stop has written meta.json and the other files.
//
// Form: an eight-byte header, then records, each a little-endian 32-bit
// payload length, a type byte, the payload and a CRC-32 of type and payload.
// A reader stops at the first record that is cut short or does not match its
// checksum: the end of a journal that was being written when its writer died.
//
// The recording process holds an exclusive flock(2) on the journal for the
// whole take, so another reader (the recovery of this process or of a later
// one) can tell a take being recorded from one that was left behind: the
// kernel drops the lock with the process, however it ends.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "model/cursor_image_info.h"
#include "model/input_event.h"
#include "model/recording_meta.h"
#include "platform/file_descriptor.h"

namespace brimlet {

inline constexpr std::string_view kTakeJournalName = "recording.journal";

// The journal file of the recording folder `folder`.
inline std::filesystem::path takeJournalFile(const std::filesystem::path& folder) {
  return folder / kTakeJournalName;
}

// The writing side, made by the take's start and kept until its files are
// written. The record calls may come from any thread and never wait on the
// disk: records gather in memory and a thread of the journal's own writes
// them out four times a second (and to the disk itself once a second). A
// write that fails (a full disk) is tried again at the next turn with what
// was kept; the first failure is kept for the stop's message.
class TakeJournal {
 public:
  // Creates the journal of `folder` (which must not have one) and locks it.
  // Throws std::system_error when it cannot be made.
  static std::unique_ptr<TakeJournal> create(const std::filesystem::path& folder);
  // Writes what is still buffered, then unlocks and closes; the file stays.
  ~TakeJournal();
  TakeJournal(const TakeJournal&) = delete;
  TakeJournal& operator=(const TakeJournal&) = delete;

  const std::filesystem::path& file() const { return file_; }

  // What the files cannot tell: the take's metadata as the start prepared it.
  void recordTake(const RecordingMeta& meta);
  // Recording times, as they become known.
  void recordScreenStart(double time);
  void recordAudioStart(AudioTrack::Kind kind, double time);
  void recordWebcamStart(double time);
  // An event with its recording time (not yet measured from the origin).
  void recordEvent(const InputEvent& event);
  // A new cursor picture: the PNG goes to its place in the cursors folder
  // before the record that lists it reaches the journal.
  void recordCursor(const CursorImageInfo& info, std::string png);

  // Writes everything recorded so far and flushes it to disk, then ends the
  // writing thread; later records are dropped. Blocks. Returns the first
  // failure of the whole take (none: everything recorded is in the file).
  std::error_code finish();
  // Removes the file; the lock goes with it when the journal is dropped.
  void remove();

 private:
  TakeJournal(std::filesystem::path folder, platform::FileDescriptor file);
  void append(std::uint8_t type, std::string_view payload);
  void run(std::stop_token stop);
  // On the writing thread, or in finish() once it ended.
  void writeOut(bool toDisk);

  std::filesystem::path folder_;
  std::filesystem::path file_;
  platform::FileDescriptor fd_;

  std::mutex lock_;  // guards everything below
  std::condition_variable_any wake_;
  std::string pending_;
  std::vector<std::pair<std::filesystem::path, std::string>> pictures_;
  std::error_code failure_;
  bool finished_ = false;

  std::jthread writer_;
};

// One sound track's start in a journal.
struct JournalAudioStart {
  AudioTrack::Kind kind = AudioTrack::Kind::system;
  double time = 0;
  bool operator==(const JournalAudioStart&) const = default;
};

// What a journal holds besides its events.
struct TakeJournalRecords {
  std::optional<RecordingMeta> take;
  std::optional<double> screenStart;
  std::vector<JournalAudioStart> audio;  // in the order they came, one per kind
  std::optional<double> webcamStart;
  std::vector<CursorImageInfo> cursors;  // in id order, one per id
  std::uint64_t events = 0;
  // The journal ended inside a record (its writer died while writing).
  bool torn = false;
};

// Reads a journal. Throws std::system_error when the file cannot be read.
// One thread at a time.
class TakeJournalReader {
 public:
  explicit TakeJournalReader(const std::filesystem::path& file);
  ~TakeJournalReader();
  TakeJournalReader(const TakeJournalReader&) = delete;
  TakeJournalReader& operator=(const TakeJournalReader&) = delete;

  // Where one event record lies, to read it again with eventAt.
  struct EventPlace {
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
  };
  // Reads the journal front to back in bounded memory; every event goes to
  // `onEvent` as it is read.
  TakeJournalRecords readAll(
      const std::function<void(const InputEvent&, EventPlace)>& onEvent = nullptr);
  // The event of a record that readAll found. Reads ahead, so that places
  // asked for in nearly ascending order cost one large read per window.
  InputEvent eventAt(EventPlace place);

 private:
  bool fill(std::uint64_t offset, std::size_t atLeast);

  std::filesystem::path file_;
  platform::FileDescriptor fd_;
  std::string window_;
  std::uint64_t windowStart_ = 0;
};

// Opens a journal and takes its lock, when no running take holds it: no
// value while one does. Throws std::system_error when it cannot be opened.
std::optional<platform::FileDescriptor> lockLeftJournal(const std::filesystem::path& file);

// A folder left by a take that was never finished: no meta.json, and a
// journal or a screen video; or a journal beside meta.json, whose removal
// a crash cut short. Reads the file system only; cheap.
bool isUnfinishedTake(const std::filesystem::path& folder);

}  // namespace brimlet
