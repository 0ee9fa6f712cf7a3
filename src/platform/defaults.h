#pragma once

// The user-defaults store: typed values under text keys, kept for the user
// across runs. Readers tell the types apart (a text "3" is not an integer), so
// every value keeps its type in the file.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

// A store kept in one JSON file. The file is read once at construction (a
// missing or unreadable file starts an empty store) and replaced atomically,
// as a whole, on every change; its folder is created when needed. A file
// that is not a JSON object is first moved aside to "<name>.unreadable"; a
// file that exists but cannot be read is never replaced: changes then last
// for this run only.
//
// File form: an object with one member per key. Booleans, integers, doubles
// (always written with a fraction or exponent), texts and arrays are plain
// JSON values; data is {"data": "<base64>"} and a dictionary is
// {"dictionary": {...}}. A member in any other form is skipped when reading.
class JsonFileDefaults final : public UserDefaults {
 public:
  explicit JsonFileDefaults(std::filesystem::path file);

  std::optional<DefaultsValue> object(std::string_view key) const override;
  void set(std::string_view key, DefaultsValue value) override;
  void remove(std::string_view key) override;

  const std::filesystem::path& file() const { return file_; }

 private:
  // Called with mutex_ held.
  void persist() const;

  const std::filesystem::path file_;
  mutable std::mutex mutex_;  // guards values_ and the writing of file_
  DefaultsDictionary values_;
  bool writable_ = true;
};

// The process-wide store in defaultsFile() (platform/paths.h), made on first
// use.
UserDefaults& standardUserDefaults();

}  // namespace brimlet::platform
