#pragma once

// The JSON coding shared by every file Brimlet writes: values are built as
// nlohmann::json (whose objects keep their keys sorted by byte order) and
// printed by our own writer, which owns escaping, number forms and layout.
// Reading goes through `Decoder`, which keeps the coding path so that every
// error names where in the document it happened and why.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace brimlet {

using JsonValue = nlohmann::json;

// A point in time, stored with whole seconds in files.
using Date = std::chrono::system_clock::time_point;

enum class JsonStyle {
  compact,  // no spaces or line breaks at all
  pretty,   // one key per line, two spaces of indentation per level
};

// Encoding fails only for a NaN or infinite double; nothing is produced.
class JsonEncodingError : public std::runtime_error {
 public:
  explicit JsonEncodingError(const std::string& path);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Decoding failure: `path` is the coding path ("events[3].kind", empty for the
// top level) and `reason` what was wrong there. what() is "path: reason", or
// the reason alone at the top level; once the file is known (inFile), it
// begins with "<file> cannot be read: ".
class JsonDecodingError : public std::runtime_error {
 public:
  JsonDecodingError(std::string path, std::string reason);
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }
  // The file's name; empty until inFile.
  const std::string& file() const { return file_; }

  // The same failure, said of the file named `file` ("events.json").
  JsonDecodingError inFile(std::string file) const;

 private:
  JsonDecodingError(std::string file, std::string path, std::string reason);

  std::string file_;
  std::string path_;
  std::string reason_;
};

// Prints `value`: keys in ascending byte order, "/" escaped as "\/", integers
// as plain decimals, doubles in their shortest round-trip form. Throws
// JsonEncodingError for a non-finite double.
std::string writeJson(const JsonValue& value, JsonStyle style);

// Parses bytes into a value; malformed text, and arrays and objects nested
// deeper than platform::maxJsonNesting, throw JsonDecodingError with an empty
// path.
JsonValue parseJson(std::string_view bytes);

// ISO 8601 internet date-time in UTC with whole seconds: 2025-03-14T09:26:53Z.
std::string formatIsoDate(Date date);
// Reads exactly the form formatIsoDate writes; anything else gives no value.
std::optional<Date> parseIsoDate(std::string_view text);

// Enumerations stored by name: specialise EnumNames<E> with a static `items`
// array of {case, name} pairs in declaration order. A stored name that is
// none of them fails decoding with the list of the accepted ones.
template <class E>
struct EnumNames;

template <class E>
std::string_view enumName(E value) {
  for (const auto& [item, name] : EnumNames<E>::items) {
    if (item == value) return name;
  }
  return {};
}

template <class E>
std::optional<E> enumFromName(std::string_view name) {
  for (const auto& [item, text] : EnumNames<E>::items) {
    if (text == name) return item;
  }
  return std::nullopt;
}

template <class E>
std::vector<E> allEnumCases() {
  std::vector<E> out;
  for (const auto& [item, name] : EnumNames<E>::items) out.push_back(item);
  return out;
}

template <class T, class = void>
struct HasEnumNames : std::false_type {};
template <class T>
struct HasEnumNames<T, std::void_t<decltype(EnumNames<T>::items)>> : std::true_type {};

template <class T, class = void>
struct HasFromJson : std::false_type {};
template <class T>
struct HasFromJson<T, std::void_t<decltype(T::fromJson(std::declval<const class Decoder&>()))>>
    : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
struct IsStringMap : std::false_type {};
template <class T>
struct IsStringMap<std::map<std::string, T>> : std::true_type {};

// A view of one value inside a document being decoded, with its coding path.
// Records read themselves through `static T fromJson(const Decoder&)`.
class Decoder {
 public:
  explicit Decoder(const JsonValue& value, std::string path = {})
      : value_(&value), path_(std::move(path)) {}

  const JsonValue& value() const { return *value_; }
  const std::string& path() const { return path_; }
  bool isNull() const { return value_->is_null(); }

  [[noreturn]] void fail(const std::string& reason) const;

  // The member `key` of this object, which must be present and not null.
  template <class T>
  T required(std::string_view key) const {
    const JsonValue* member = find(key);
    if (member == nullptr || member->is_null()) {
      throw JsonDecodingError(childPath(key), "no value for the required key");
    }
    return Decoder(*member, childPath(key)).as<T>();
  }

  // The member `key` of this object; missing or null gives no value.
  template <class T>
  std::optional<T> optional(std::string_view key) const {
    const JsonValue* member = find(key);
    if (member == nullptr || member->is_null()) return std::nullopt;
    return Decoder(*member, childPath(key)).as<T>();
  }

  bool contains(std::string_view key) const;

  // Members in key order; fails when this is not an object.
  std::vector<std::pair<std::string, Decoder>> members() const;
  // Elements in order; fails when this is not an array.
  std::vector<Decoder> elements() const;

  template <class T>
  T as() const {
    if constexpr (std::is_same_v<T, bool>) {
      return asBool();
    } else if constexpr (std::is_same_v<T, double>) {
      return asDouble();
    } else if constexpr (std::is_same_v<T, std::string>) {
      return asString();
    } else if constexpr (std::is_same_v<T, Date>) {
      return asDate();
    } else if constexpr (std::is_enum_v<T> && HasEnumNames<T>::value) {
      const std::string name = asString();
      if (auto item = enumFromName<T>(name)) return *item;
      std::string accepted;
      for (const auto& [item, text] : EnumNames<T>::items) {
        accepted += (accepted.empty() ? "" : ", ") + std::string(text);
      }
      fail("\"" + name + "\" is not one of " + accepted);
    } else if constexpr (std::is_integral_v<T>) {
      return asInteger<T>();
    } else if constexpr (IsVector<T>::value) {
      T out;
      for (const Decoder& element : elements()) {
        out.push_back(element.template as<typename T::value_type>());
      }
      return out;
    } else if constexpr (IsStringMap<T>::value) {
      T out;
      for (const auto& [key, member] : members()) {
        out.emplace(key, member.template as<typename T::mapped_type>());
      }
      return out;
    } else {
      static_assert(HasFromJson<T>::value, "type has no fromJson(const Decoder&)");
      return T::fromJson(*this);
    }
  }

  // Fails unless this is an object.
  void expectObject() const;

 private:
  const JsonValue* find(std::string_view key) const;
  std::string childPath(std::string_view key) const;
  bool asBool() const;
  double asDouble() const;
  std::string asString() const;
  Date asDate() const;
  // A whole number that fits T; a double with a whole value counts.
  std::optional<long double> wholeNumber() const;

  template <class T>
  T asInteger() const {
    const std::optional<long double> number = wholeNumber();
    if (!number || *number < static_cast<long double>(std::numeric_limits<T>::min()) ||
        *number > static_cast<long double>(std::numeric_limits<T>::max())) {
      fail(std::string("expected a whole number that fits ") +
           (std::is_signed_v<T> ? "a signed " : "an unsigned ") + std::to_string(sizeof(T) * 8) +
           "-bit integer");
    }
    if (value_->is_number_unsigned()) return static_cast<T>(value_->get<std::uint64_t>());
    if (value_->is_number_integer()) return static_cast<T>(value_->get<std::int64_t>());
    return static_cast<T>(*number);
  }

  const JsonValue* value_;
  std::string path_;
};

// Encoding of plain values; records provide `JsonValue toJson() const`.
template <class T>
JsonValue toJsonValue(const T& value) {
  if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T>) {
    return JsonValue(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return JsonValue(value);
  } else if constexpr (std::is_same_v<T, Date>) {
    return JsonValue(formatIsoDate(value));
  } else if constexpr (std::is_enum_v<T> && HasEnumNames<T>::value) {
    return JsonValue(std::string(enumName(value)));
  } else if constexpr (IsVector<T>::value) {
    JsonValue out = JsonValue::array();
    for (const auto& element : value) out.push_back(toJsonValue(element));
    return out;
  } else if constexpr (IsStringMap<T>::value) {
    JsonValue out = JsonValue::object();
    for (const auto& [key, member] : value) out[key] = toJsonValue(member);
    return out;
  } else {
    return value.toJson();
  }
}

// Sets `key` in `object` when `value` has one; an absent optional writes
// nothing (never null).
template <class T>
void putOptional(JsonValue& object, const char* key, const std::optional<T>& value) {
  if (value) object[key] = toJsonValue(*value);
}

// Decodes a whole document into T, turning parse failures into errors too.
template <class T>
T decodeJson(std::string_view bytes) {
  const JsonValue value = parseJson(bytes);
  return Decoder(value).as<T>();
}

}  // namespace brimlet
