#pragma once

// The user-defaults store: typed values under text keys, kept for the user
// across runs. Readers tell the types apart (a text "3" is not an integer), so
// every value keeps its type in the file.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brimlet {
class SerialQueue;
}

namespace brimlet::platform {

class DefaultsValue;
using DefaultsArray = std::vector<DefaultsValue>;
using DefaultsDictionary = std::map<std::string, DefaultsValue, std::less<>>;

// Opaque bytes; a type of its own so that data and text never mix.
struct DefaultsData {
  std::string bytes;
  bool operator==(const DefaultsData&) const = default;
};

class DefaultsValue {
 public:
  using Storage = std::variant<bool, std::int64_t, double, std::string, DefaultsData, DefaultsArray,
                               DefaultsDictionary>;

  DefaultsValue(bool value) : storage_(value) {}
  DefaultsValue(int value) : storage_(std::int64_t{value}) {}
  DefaultsValue(long value) : storage_(std::int64_t{value}) {}
  DefaultsValue(long long value) : storage_(std::int64_t{value}) {}
  DefaultsValue(double value) : storage_(value) {}
  DefaultsValue(std::string value) : storage_(std::move(value)) {}
  DefaultsValue(const char* value) : storage_(std::string(value)) {}
  DefaultsValue(std::string_view value) : storage_(std::string(value)) {}
  DefaultsValue(DefaultsData value) : storage_(std::move(value)) {}
  DefaultsValue(DefaultsArray value) : storage_(std::move(value)) {}
  DefaultsValue(DefaultsDictionary value) : storage_(std::move(value)) {}

  const Storage& storage() const { return storage_; }

  // The value when it is exactly of type T, else null.
  template <class T>
  const T* getIf() const {
    return std::get_if<T>(&storage_);
  }

  bool operator==(const DefaultsValue&) const = default;

 private:
  Storage storage_;
};

// A user-defaults store. Implementations are safe to use from any thread; the
// application reads and writes it from the main thread, export runs read it
// from theirs.
class UserDefaults {
 public:
  virtual ~UserDefaults() = default;

  // The stored value, of whatever type.
  virtual std::optional<DefaultsValue> object(std::string_view key) const = 0;
  // Stores `value` under `key`, replacing what was there. Never throws for a
  // failure to persist: the value is kept for this run and the failure logged.
  // Throws std::invalid_argument for a NaN or infinite double (anywhere in it).
  virtual void set(std::string_view key, DefaultsValue value) = 0;
  virtual void remove(std::string_view key) = 0;
  // Writes what is pending to lasting storage; blocks until it is written.
  // A store that writes at once has nothing to do.
  virtual void flush() {}

  // The strict reading: the stored value when it is exactly a T (bool,
  // std::int64_t, double, std::string, DefaultsData, DefaultsArray,
  // DefaultsDictionary); no value for a missing key or any other type.
  template <class T>
  std::optional<T> typedObject(std::string_view key) const {
    const std::optional<DefaultsValue> value = object(key);
    if (!value) return std::nullopt;
    if (const T* typed = value->getIf<T>()) return *typed;
    return std::nullopt;
  }

  // The lenient Boolean reading: a Boolean as stored; a number is true when
  // not zero; a text is true when, after leading white space, a sign and
  // zeros, it starts with "Y", "y", "T", "t" or a digit 1 to 9. Anything else,
  // and a missing key, read as false.
  bool boolean(std::string_view key) const;

  // The text reading: a text as stored; a number as its decimal text (a
  // Boolean as "1" or "0"). No value for other types.
  std::optional<std::string> string(std::string_view key) const;

  std::optional<std::string> data(std::string_view key) const;
  std::optional<DefaultsArray> array(std::string_view key) const;
  std::optional<DefaultsDictionary> dictionary(std::string_view key) const;
};

// A store kept in one JSON file, read once at construction (a missing file
// starts an empty store). Changes are written in the background and
// coalesced: the file is replaced, as a whole and atomically, `writeDelay`
// (half a second by default) after the first change not yet written, with every change
// made until then. flush() and the destructor write what is pending at once,
// so a process that ends in order (a return from main, exit(), the quit of
// SIGTERM) loses nothing. The folder is made when needed; when the file is a
// symbolic link (a dotfiles manager), the file it leads to is replaced and
// the link stays.
//
// A file that is not a JSON object, is larger than maxFileBytes or nests
// deeper than maxJsonNesting (platform/json_nesting.h) is unreadable: it is
// moved aside to "<name>.unreadable" (or "<name>.2.unreadable" and so on,
// never over an earlier copy), the store starts empty, and loadProblem()
// tells the user. A file that exists but cannot be read at all is never
// replaced: changes then last for this run only.
//
// File form: an object with one member per key, written compact. Booleans,
// integers, doubles (always written with a fraction or exponent), texts and
// arrays are plain JSON values; data is {"data": "<base64>"} and a dictionary
// is {"dictionary": {...}}. A member in any other form (a null, an object of
// another shape, damaged data) reads as missing, but is written back as it
// was until its key is set or removed: keys of other versions survive.
class JsonFileDefaults final : public UserDefaults {
 public:
  static constexpr std::uint64_t maxFileBytes = std::uint64_t{16} << 20;
  static constexpr std::chrono::milliseconds defaultWriteDelay{500};

  explicit JsonFileDefaults(std::filesystem::path file,
                            std::chrono::milliseconds writeDelay = defaultWriteDelay);
  // Writes what is pending; blocks until it is written.
  ~JsonFileDefaults() override;
  JsonFileDefaults(const JsonFileDefaults&) = delete;
  JsonFileDefaults& operator=(const JsonFileDefaults&) = delete;

  std::optional<DefaultsValue> object(std::string_view key) const override;
  void set(std::string_view key, DefaultsValue value) override;
  void remove(std::string_view key) override;
  void flush() override;

  const std::filesystem::path& file() const { return file_; }
  // What went wrong with the file found at construction, as a message for
  // the user; none when it was read or there was none.
  const std::optional<std::string>& loadProblem() const { return loadProblem_; }

 private:
  // One member of the file: its value, or its JSON text when it does not
  // decode.
  struct Member;
  using Members = std::map<std::string, std::shared_ptr<const Member>, std::less<>>;

  void load();
  void setAside(const std::string& reason);
  // Called with mutex_ held after every change.
  void changed();
  // On the writer's thread: waits until the write is due, then writes.
  void writeWhenDue();
  // Writes the members as they are now, unless that was done already.
  void writePending();

  const std::filesystem::path file_;
  const std::chrono::milliseconds writeDelay_;
  std::optional<std::string> loadProblem_;
  bool writable_ = true;
  // Guards members_, the counts and the schedule below.
  mutable std::mutex mutex_;
  std::condition_variable due_;
  Members members_;
  std::uint64_t changes_ = 0;
  std::uint64_t written_ = 0;
  bool scheduled_ = false;
  bool hurry_ = false;
  std::chrono::steady_clock::time_point dueAt_;
  // Held while the file is written, so that two writes never overlap.
  std::mutex writing_;
  // Made at the first change.
  std::unique_ptr<SerialQueue> writer_;
};

// The process-wide store in defaultsFile() (platform/paths.h), made on first
// use; it writes what is pending when the process exits.
UserDefaults& standardUserDefaults();
// The standard store's loadProblem(); makes the store when it is not yet made.
const std::optional<std::string>& standardUserDefaultsProblem();

}  // namespace brimlet::platform
