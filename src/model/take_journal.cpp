#include "model/take_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "model/file_names.h"
#include "model/recording_bundle.h"
#include "platform/atomic_file.h"

namespace brimlet {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "BRJRNL1\n";
constexpr auto kWriteInterval = std::chrono::milliseconds(250);
// Turns between two flushes to the disk itself: once a second.
constexpr int kTurnsPerFlush = 4;
// Records kept while the disk refuses them; beyond this they are dropped.
constexpr std::size_t kMaxPending = 64u << 20;
// No record of ours comes near this; a larger length is a damaged file.
constexpr std::uint32_t kMaxRecord = 1u << 24;

enum Type : std::uint8_t {
  take = 1,
  screenStart = 2,
  audioStart = 3,
  webcamStart = 4,
  event = 5,
  cursor = 6,
};

constexpr std::array<std::uint32_t, 256> makeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

std::uint32_t crc32(std::string_view bytes, std::uint32_t crc = 0) {
  crc = ~crc;
  for (const char byte : bytes) {
    crc = kCrcTable[(crc ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
  }
  return ~crc;
}

template <class T>
void put(std::string& out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

// Reads values front to back; a read past the end marks the reader bad.
struct Cursor {
  std::string_view bytes;
  bool bad = false;

  template <class T>
  T get() {
    T value{};
    if (bytes.size() < sizeof(T)) {
      bad = true;
      return value;
    }
    std::memcpy(&value, bytes.data(), sizeof(T));
    bytes.remove_prefix(sizeof(T));
    return value;
  }
};

// Field bits of an event record, in the order their values follow.
enum Field : std::uint16_t {
  fx = 1 << 0,
  fy = 1 << 1,
  fButton = 1 << 2,
  fClickCount = 1 << 3,
  fScrollX = 1 << 4,
  fScrollY = 1 << 5,
  fKeyCode = 1 << 6,
  fFlags = 1 << 7,
  fCursorID = 1 << 8,
  fWidth = 1 << 9,
  fHeight = 1 << 10,
};

std::string encodeEvent(const InputEvent& e) {
  std::uint16_t fields = 0;
  auto mark = [&fields](bool present, Field field) {
    if (present) fields |= field;
  };
  mark(e.x.has_value(), fx);
  mark(e.y.has_value(), fy);
  mark(e.button.has_value(), fButton);
  mark(e.clickCount.has_value(), fClickCount);
  mark(e.scrollX.has_value(), fScrollX);
  mark(e.scrollY.has_value(), fScrollY);
  mark(e.keyCode.has_value(), fKeyCode);
  mark(e.flags.has_value(), fFlags);
  mark(e.cursorID.has_value(), fCursorID);
  mark(e.width.has_value(), fWidth);
  mark(e.height.has_value(), fHeight);
  std::string out;
  out.reserve(64);
  put(out, e.t);
  put(out, static_cast<std::uint8_t>(e.kind));
  put(out, fields);
  auto value = [&out](const auto& field) {
    if (field) put(out, *field);
  };
  value(e.x);
  value(e.y);
  value(e.button);
  value(e.clickCount);
  value(e.scrollX);
  value(e.scrollY);
  value(e.keyCode);
  value(e.flags);
  value(e.cursorID);
  value(e.width);
  value(e.height);
  return out;
}

std::optional<InputEvent> decodeEvent(std::string_view payload) {
  Cursor in{payload};
  InputEvent e;
  e.t = in.get<double>();
  const auto kind = in.get<std::uint8_t>();
  if (kind > static_cast<std::uint8_t>(InputEvent::Kind::window)) return std::nullopt;
  e.kind = static_cast<InputEvent::Kind>(kind);
  const auto fields = in.get<std::uint16_t>();
  auto value = [&in, fields](auto& field, Field bit) {
    using T = typename std::remove_reference_t<decltype(field)>::value_type;
    if ((fields & bit) != 0) field = in.get<T>();
  };
  value(e.x, fx);
  value(e.y, fy);
  value(e.button, fButton);
  value(e.clickCount, fClickCount);
  value(e.scrollX, fScrollX);
  value(e.scrollY, fScrollY);
  value(e.keyCode, fKeyCode);
  value(e.flags, fFlags);
  value(e.cursorID, fCursorID);
  value(e.width, fWidth);
  value(e.height, fHeight);
  if (in.bad || !in.bytes.empty()) return std::nullopt;
  return e;
}

bool writeAll(int fd, std::string_view bytes, std::size_t& written) {
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

[[noreturn]] void throwErrno(const std::string& what, const fs::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

}  // namespace

std::unique_ptr<TakeJournal> TakeJournal::create(const fs::path& folder) {
  const fs::path file = takeJournalFile(folder);
  platform::FileDescriptor fd(
      ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_APPEND, 0644));
  if (!fd) throwErrno("cannot create the take's journal", file);
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) throwErrno("cannot lock the journal", file);
  std::size_t written = 0;
  if (!writeAll(fd.get(), kHeader, written)) {
    const int saved = errno;
    ::unlink(file.c_str());
    errno = saved;
    throwErrno("cannot write the take's journal", file);
  }
  return std::unique_ptr<TakeJournal>(new TakeJournal(folder, std::move(fd)));
}

TakeJournal::TakeJournal(fs::path folder, platform::FileDescriptor file)
    : folder_(std::move(folder)), file_(takeJournalFile(folder_)), fd_(std::move(file)) {
  writer_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
}

TakeJournal::~TakeJournal() { finish(); }

void TakeJournal::append(std::uint8_t type, std::string_view payload) {
  std::string record;
  record.reserve(payload.size() + 9);
  put(record, static_cast<std::uint32_t>(payload.size()));
  record.push_back(static_cast<char>(type));
  record.append(payload);
  put(record, crc32(payload, crc32(std::string_view(record).substr(4, 1))));
  const std::lock_guard guard(lock_);
  if (finished_) return;
  if (pending_.size() + record.size() > kMaxPending) {
    if (!failure_) failure_ = std::make_error_code(std::errc::no_buffer_space);
    return;
  }
  pending_.append(record);
}

void TakeJournal::recordTake(const RecordingMeta& meta) { append(take, encodeRecordingJson(meta)); }

void TakeJournal::recordScreenStart(double time) {
  std::string payload;
  put(payload, time);
  append(screenStart, payload);
}

void TakeJournal::recordAudioStart(AudioTrack::Kind kind, double time) {
  std::string payload;
  put(payload, static_cast<std::uint8_t>(kind));
  put(payload, time);
  append(audioStart, payload);
}

void TakeJournal::recordWebcamStart(double time) {
  std::string payload;
  put(payload, time);
  append(webcamStart, payload);
}

void TakeJournal::recordEvent(const InputEvent& e) { append(event, encodeEvent(e)); }

void TakeJournal::recordCursor(const CursorImageInfo& info, std::string png) {
  const std::optional<fs::path> target =
      fileInsideFolder(RecordingBundle{folder_}.cursorsFolder(), info.file);
  {
    const std::lock_guard guard(lock_);
    if (finished_) return;
    // Nothing is written outside the cursors folder.
    if (target && !png.empty()) pictures_.emplace_back(*target, std::move(png));
  }
  append(cursor, encodeRecordingJson(info));
}

void TakeJournal::run(std::stop_token stop) {
  for (int turn = 1; !stop.stop_requested(); ++turn) {
    {
      std::unique_lock guard(lock_);
      wake_.wait_for(guard, stop, kWriteInterval, [] { return false; });
    }
    if (stop.stop_requested()) return;
    writeOut(turn % kTurnsPerFlush == 0);
  }
}

void TakeJournal::writeOut(bool toDisk) {
  std::string bytes;
  std::vector<std::pair<fs::path, std::string>> pictures;
  {
    const std::lock_guard guard(lock_);
    bytes.swap(pending_);
    pictures.swap(pictures_);
  }
  std::error_code failed;
  // The pictures first: a cursor record never lists a file that is not there.
  std::size_t picturesDone = 0;
  for (; picturesDone < pictures.size(); ++picturesDone) {
    try {
      platform::writeFileAtomically(pictures[picturesDone].first, pictures[picturesDone].second);
    } catch (const std::system_error& error) {
      failed = error.code();
      break;
    }
  }
  std::size_t written = 0;
  if (!failed && !bytes.empty()) {
    if (!writeAll(fd_.get(), bytes, written)) {
      failed = std::error_code(errno, std::generic_category());
      // A record cut in the middle would end the journal there: what was
      // written of it goes, and it is written whole at the next turn.
      const std::uint64_t end = static_cast<std::uint64_t>(::lseek(fd_.get(), 0, SEEK_END));
      std::size_t whole = 0;
      while (whole + 4 <= written) {
        std::uint32_t size = 0;
        std::memcpy(&size, bytes.data() + whole, 4);
        if (whole + size + 9 > written) break;
        whole += size + 9;
      }
      if (::ftruncate(fd_.get(), static_cast<off_t>(end - (written - whole))) == 0) {
        written = whole;
      }
    }
  }
  if (!failed && toDisk && ::fdatasync(fd_.get()) != 0) {
    failed = std::error_code(errno, std::generic_category());
  }
  if (!failed) return;
  const std::lock_guard guard(lock_);
  if (!failure_) failure_ = failed;
  // Kept for the next turn, in their order, ahead of what came meanwhile.
  pictures.erase(pictures.begin(), pictures.begin() + static_cast<std::ptrdiff_t>(picturesDone));
  pictures.insert(pictures.end(), std::make_move_iterator(pictures_.begin()),
                  std::make_move_iterator(pictures_.end()));
  pictures_ = std::move(pictures);
  bytes.erase(0, written);
  if (bytes.size() + pending_.size() <= kMaxPending) {
    pending_.insert(0, bytes);
  }
}

std::error_code TakeJournal::finish() {
  if (writer_.joinable()) {
    writer_.request_stop();
    writer_.join();
    writeOut(true);
  }
  const std::lock_guard guard(lock_);
  finished_ = true;
  // Whatever a last failed write kept is lost now.
  if (!pending_.empty() || !pictures_.empty()) {
    if (!failure_) failure_ = std::make_error_code(std::errc::io_error);
    pending_.clear();
    pictures_.clear();
  }
  return failure_;
}

void TakeJournal::remove() { ::unlink(file_.c_str()); }

TakeJournalReader::TakeJournalReader(const fs::path& file)
    : file_(file), fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (!fd_) throwErrno("cannot open the take's journal", file);
}

TakeJournalReader::~TakeJournalReader() = default;

bool TakeJournalReader::fill(std::uint64_t offset, std::size_t atLeast) {
  if (offset >= windowStart_ && offset + atLeast <= windowStart_ + window_.size()) return true;
  constexpr std::size_t kWindow = 1 << 20;
  const std::size_t want = std::max(kWindow, atLeast);
  window_.resize(want);
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n =
        ::pread(fd_.get(), window_.data() + got, want - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      throwErrno("cannot read the take's journal", file_);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  window_.resize(got);
  windowStart_ = offset;
  return got >= atLeast;
}

TakeJournalRecords TakeJournalReader::readAll(
    const std::function<void(const InputEvent&, EventPlace)>& onEvent) {
  TakeJournalRecords records;
  if (!fill(0, kHeader.size()) || std::string_view(window_).substr(0, kHeader.size()) != kHeader) {
    records.torn = true;
    return records;
  }
  std::uint64_t offset = kHeader.size();
  for (;;) {
    if (!fill(offset, 5)) {
      records.torn = fill(offset, 1);
      return records;
    }
    std::uint32_t size = 0;
    std::memcpy(&size, window_.data() + (offset - windowStart_), 4);
    if (size > kMaxRecord || !fill(offset, std::size_t{size} + 9)) {
      records.torn = true;
      return records;
    }
    const std::string_view record(window_.data() + (offset - windowStart_), std::size_t{size} + 9);
    std::uint32_t stored = 0;
    std::memcpy(&stored, record.data() + 5 + size, 4);
    if (stored != crc32(record.substr(5, size), crc32(record.substr(4, 1)))) {
      records.torn = true;
      return records;
    }
    const auto type = static_cast<std::uint8_t>(record[4]);
    const std::string_view payload = record.substr(5, size);
    Cursor in{payload};
    switch (type) {
      case take:
        try {
          records.take = decodeRecordingJson<RecordingMeta>(payload);
        } catch (const std::exception&) {
          // A record that reads as no metadata leaves the take's described by its files.
        }
        break;
      case screenStart:
        if (const auto t = in.get<double>(); !in.bad) records.screenStart = t;
        break;
      case audioStart: {
        const auto kind = in.get<std::uint8_t>();
        const auto t = in.get<double>();
        if (in.bad || kind > static_cast<std::uint8_t>(AudioTrack::Kind::microphone)) break;
        const auto k = static_cast<AudioTrack::Kind>(kind);
        const bool known = std::any_of(records.audio.begin(), records.audio.end(),
                                       [k](const JournalAudioStart& a) { return a.kind == k; });
        if (!known) records.audio.push_back({k, t});
        break;
      }
      case webcamStart:
        if (const auto t = in.get<double>(); !in.bad) records.webcamStart = t;
        break;
      case event:
        if (const std::optional<InputEvent> e = decodeEvent(payload)) {
          ++records.events;
          if (onEvent) onEvent(*e, EventPlace{offset, size + 9});
        }
        break;
      case cursor:
        try {
          const auto info = decodeRecordingJson<CursorImageInfo>(payload);
          if (info.id == static_cast<std::int64_t>(records.cursors.size())) {
            records.cursors.push_back(info);
          }
        } catch (const std::exception&) {
        }
        break;
      default:
        break;
    }
    offset += std::uint64_t{size} + 9;
  }
}

InputEvent TakeJournalReader::eventAt(EventPlace place) {
  if (!fill(place.offset, place.size)) {
    throw std::system_error(std::make_error_code(std::errc::io_error),
                            "the take's journal ended early: " + file_.string());
  }
  const std::string_view record(window_.data() + (place.offset - windowStart_), place.size);
  std::optional<InputEvent> e = decodeEvent(record.substr(5, place.size - 9));
  if (!e) {
    throw std::system_error(std::make_error_code(std::errc::io_error),
                            "the take's journal changed while it was read: " + file_.string());
  }
  return *e;
}

std::optional<platform::FileDescriptor> lockLeftJournal(const fs::path& file) {
  platform::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) throwErrno("cannot open the take's journal", file);
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return std::nullopt;
    throwErrno("cannot lock the take's journal", file);
  }
  return fd;
}

bool isUnfinishedTake(const fs::path& folder) {
  std::error_code error;
  const RecordingBundle bundle{folder};
  if (fs::exists(fs::symlink_status(bundle.metaFile(), error))) {
    // A journal beside meta.json is one whose removal a crash cut short.
    return fs::is_regular_file(fs::symlink_status(takeJournalFile(folder), error));
  }
  return fs::is_regular_file(fs::symlink_status(takeJournalFile(folder), error)) ||
         fs::is_regular_file(fs::symlink_status(bundle.screenVideoFile(), error));
}

}  // namespace brimlet
