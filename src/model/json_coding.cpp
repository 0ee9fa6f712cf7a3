#include "model/json_coding.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "platform/json_nesting.h"

namespace brimlet {

namespace {

void appendEscaped(std::string& out, const std::string& text) {
  out.push_back('"');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '/':
        out += "\\/";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          std::array<char, 8> buffer{};
          std::snprintf(buffer.data(), buffer.size(), "\\u%04x", byte);
          out += buffer.data();
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

void appendDouble(std::string& out, double value, const std::string& path) {
  if (!std::isfinite(value)) throw JsonEncodingError(path);
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

template <class T>
void appendInteger(std::string& out, T value) {
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

void newline(std::string& out, int depth) {
  out.push_back('\n');
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void write(std::string& out, const JsonValue& value, JsonStyle style, int depth,
           const std::string& path) {
  const bool pretty = style == JsonStyle::pretty;
  switch (value.type()) {
    case JsonValue::value_t::null:
      out += "null";
      break;
    case JsonValue::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      break;
    case JsonValue::value_t::number_integer:
      appendInteger(out, value.get<std::int64_t>());
      break;
    case JsonValue::value_t::number_unsigned:
      appendInteger(out, value.get<std::uint64_t>());
      break;
    case JsonValue::value_t::number_float:
      appendDouble(out, value.get<double>(), path);
      break;
    case JsonValue::value_t::string:
      appendEscaped(out, value.get_ref<const std::string&>());
      break;
    case JsonValue::value_t::array: {
      if (value.empty()) {
        out += "[]";
        break;
      }
      out.push_back('[');
      std::size_t index = 0;
      for (const JsonValue& element : value) {
        if (index > 0) out.push_back(',');
        if (pretty) newline(out, depth + 1);
        write(out, element, style, depth + 1, path + "[" + std::to_string(index) + "]");
        ++index;
      }
      if (pretty) newline(out, depth);
      out.push_back(']');
      break;
    }
    case JsonValue::value_t::object: {
      if (value.empty()) {
        out += "{}";
        break;
      }
      out.push_back('{');
      bool first = true;
      // The object's map keeps keys in ascending byte order.
      for (const auto& [key, member] : value.items()) {
        if (!first) out.push_back(',');
        first = false;
        if (pretty) newline(out, depth + 1);
        appendEscaped(out, key);
        out += pretty ? " : " : ":";
        write(out, member, style, depth + 1, path.empty() ? key : path + "." + key);
      }
      if (pretty) newline(out, depth);
      out.push_back('}');
      break;
    }
    case JsonValue::value_t::binary:
    case JsonValue::value_t::discarded:
      out += "null";
      break;
  }
}

std::string describeType(const JsonValue& value) {
  switch (value.type()) {
    case JsonValue::value_t::null:
      return "null";
    case JsonValue::value_t::boolean:
      return "a Boolean";
    case JsonValue::value_t::number_integer:
    case JsonValue::value_t::number_unsigned:
    case JsonValue::value_t::number_float:
      return "a number";
    case JsonValue::value_t::string:
      return "text";
    case JsonValue::value_t::array:
      return "an array";
    case JsonValue::value_t::object:
      return "an object";
    default:
      return "an unknown value";
  }
}

bool parseDigits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  if (at + count > text.size()) return false;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  out = value;
  return true;
}

}  // namespace

JsonEncodingError::JsonEncodingError(const std::string& path)
    : std::runtime_error("cannot encode a non-finite number" +
                         (path.empty() ? std::string() : " at " + path)),
      path_(path) {}

JsonDecodingError::JsonDecodingError(std::string path, std::string reason)
    : JsonDecodingError({}, std::move(path), std::move(reason)) {}

JsonDecodingError::JsonDecodingError(std::string file, std::string path, std::string reason)
    : std::runtime_error((file.empty() ? std::string() : file + " cannot be read: ") +
                         (path.empty() ? reason : path + ": " + reason)),
      file_(std::move(file)),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

JsonDecodingError JsonDecodingError::inFile(std::string file) const {
  return JsonDecodingError(std::move(file), path_, reason_);
}

std::string writeJson(const JsonValue& value, JsonStyle style) {
  std::string out;
  write(out, value, style, 0, {});
  return out;
}

JsonValue parseJson(std::string_view bytes) {
  // Reading, destroying and writing a value recurse once per level.
  if (!platform::jsonNestingWithin(bytes)) {
    throw JsonDecodingError(
        {}, "the data nests deeper than " + std::to_string(platform::maxJsonNesting) + " levels");
  }
  try {
    return JsonValue::parse(bytes.begin(), bytes.end());
  } catch (const JsonValue::exception& error) {
    // nlohmann's text starts with "[json.exception.parse_error.101] ".
    std::string what = error.what();
    if (const auto close = what.find("] "); close != std::string::npos) what.erase(0, close + 2);
    throw JsonDecodingError({}, "the data is not valid JSON (" + what + ")");
  }
}

std::string formatIsoDate(Date date) {
  using namespace std::chrono;
  const auto seconds = floor<std::chrono::seconds>(date);
  const auto days = floor<std::chrono::days>(seconds);
  const year_month_day ymd{days};
  const hh_mm_ss<std::chrono::seconds> time{seconds - days};
  std::array<char, 40> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%04d-%02u-%02uT%02d:%02d:%02dZ",
                static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
  return buffer.data();
}

std::optional<Date> parseIsoDate(std::string_view text) {
  using namespace std::chrono;
  int yearValue = 0, monthValue = 0, dayValue = 0, hour = 0, minute = 0, second = 0;
  if (text.size() < 20 || !parseDigits(text, 0, 4, yearValue) || text[4] != '-' ||
      !parseDigits(text, 5, 2, monthValue) || text[7] != '-' ||
      !parseDigits(text, 8, 2, dayValue) || text[10] != 'T' || !parseDigits(text, 11, 2, hour) ||
      text[13] != ':' || !parseDigits(text, 14, 2, minute) || text[16] != ':' ||
      !parseDigits(text, 17, 2, second)) {
    return std::nullopt;
  }
  int offsetMinutes = 0;
  const std::string_view zone = text.substr(19);
  if (zone == "Z") {
    offsetMinutes = 0;
  } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
    int offsetHours = 0, offsetRest = 0;
    if (!parseDigits(zone, 1, 2, offsetHours) || !parseDigits(zone, 4, 2, offsetRest) ||
        offsetHours > 23 || offsetRest > 59) {
      return std::nullopt;
    }
    offsetMinutes = (offsetHours * 60 + offsetRest) * (zone[0] == '-' ? -1 : 1);
  } else {
    return std::nullopt;
  }
  const year_month_day ymd{year{yearValue}, month{static_cast<unsigned>(monthValue)},
                           day{static_cast<unsigned>(dayValue)}};
  if (!ymd.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  const sys_seconds local = sys_days{ymd} + hours{hour} + minutes{minute} + seconds{second};
  const sys_seconds utc = local - minutes{offsetMinutes};
  // A Date counts nanoseconds in 64 bits (the years 1678 to 2262); converting
  // a moment outside that range would overflow.
  if (utc < ceil<seconds>(Date::min()) || utc > floor<seconds>(Date::max())) return std::nullopt;
  return Date{utc};
}

void Decoder::fail(const std::string& reason) const { throw JsonDecodingError(path_, reason); }

void Decoder::expectObject() const {
  if (!value_->is_object()) fail("expected an object but found " + describeType(*value_));
}

bool Decoder::contains(std::string_view key) const {
  return value_->is_object() && value_->find(key) != value_->end();
}

const JsonValue* Decoder::find(std::string_view key) const {
  expectObject();
  const auto it = value_->find(key);
  return it == value_->end() ? nullptr : &*it;
}

std::string Decoder::childPath(std::string_view key) const {
  return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

std::vector<std::pair<std::string, Decoder>> Decoder::members() const {
  expectObject();
  std::vector<std::pair<std::string, Decoder>> out;
  for (auto it = value_->begin(); it != value_->end(); ++it) {
    out.emplace_back(it.key(), Decoder(it.value(), childPath(it.key())));
  }
  return out;
}

std::vector<Decoder> Decoder::elements() const {
  if (!value_->is_array()) fail("expected an array but found " + describeType(*value_));
  std::vector<Decoder> out;
  out.reserve(value_->size());
  std::size_t index = 0;
  for (const JsonValue& element : *value_) {
    out.emplace_back(element, path_ + "[" + std::to_string(index) + "]");
    ++index;
  }
  return out;
}

bool Decoder::asBool() const {
  if (!value_->is_boolean()) fail("expected a Boolean but found " + describeType(*value_));
  return value_->get<bool>();
}

double Decoder::asDouble() const {
  if (!value_->is_number()) fail("expected a number but found " + describeType(*value_));
  return value_->get<double>();
}

std::string Decoder::asString() const {
  if (!value_->is_string()) fail("expected text but found " + describeType(*value_));
  return value_->get<std::string>();
}

Date Decoder::asDate() const {
  const std::string text = asString();
  if (auto date = parseIsoDate(text)) return *date;
  fail("expected a date in ISO 8601 form, such as 2025-03-14T09:26:53Z, but found \"" + text +
       "\"");
}

std::optional<long double> Decoder::wholeNumber() const {
  if (value_->is_number_unsigned()) return static_cast<long double>(value_->get<std::uint64_t>());
  if (value_->is_number_integer()) return static_cast<long double>(value_->get<std::int64_t>());
  if (value_->is_number_float()) {
    const double number = value_->get<double>();
    if (std::isfinite(number) && std::trunc(number) == number) {
      return static_cast<long double>(number);
    }
    return std::nullopt;
  }
  fail("expected a number but found " + describeType(*value_));
}

}  // namespace brimlet
