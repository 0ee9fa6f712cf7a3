#include "platform/defaults.h"

#include <QByteArray>
#include <QtGlobal>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "base/serial_queue.h"
#include "platform/atomic_file.h"
#include "platform/json_nesting.h"
#include "platform/paths.h"
#include "platform/regular_file.h"

namespace brimlet::platform {

namespace {

using Json = nlohmann::json;

std::string base64(std::string_view bytes) {
  const QByteArray encoded =
      QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
  return encoded.toStdString();
}

std::optional<std::string> fromBase64(const std::string& text) {
  const auto result = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                     QByteArray::AbortOnBase64DecodingErrors);
  if (!result) return std::nullopt;
  return result.decoded.toStdString();
}

void checkFinite(const DefaultsValue& value) {
  if (const double* number = value.getIf<double>()) {
    if (!std::isfinite(*number)) {
      throw std::invalid_argument("user defaults cannot store a NaN or infinite number");
    }
  } else if (const DefaultsArray* array = value.getIf<DefaultsArray>()) {
    for (const DefaultsValue& element : *array) checkFinite(element);
  } else if (const DefaultsDictionary* dictionary = value.getIf<DefaultsDictionary>()) {
    for (const auto& [key, member] : *dictionary) checkFinite(member);
  }
}

Json encode(const DefaultsValue& value) {
  return std::visit(
      [](const auto& item) -> Json {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, DefaultsData>) {
          return Json{{"data", base64(item.bytes)}};
        } else if constexpr (std::is_same_v<T, DefaultsArray>) {
          Json out = Json::array();
          for (const DefaultsValue& element : item) out.push_back(encode(element));
          return out;
        } else if constexpr (std::is_same_v<T, DefaultsDictionary>) {
          Json members = Json::object();
          for (const auto& [key, member] : item) members[key] = encode(member);
          return Json{{"dictionary", std::move(members)}};
        } else {
          return Json(item);
        }
      },
      value.storage());
}

std::optional<DefaultsValue> decode(const Json& json) {
  switch (json.type()) {
    case Json::value_t::boolean:
      return DefaultsValue(json.get<bool>());
    case Json::value_t::number_integer:
      return DefaultsValue(json.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
      const auto number = json.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
      return DefaultsValue(static_cast<std::int64_t>(number));
    }
    case Json::value_t::number_float:
      return DefaultsValue(json.get<double>());
    case Json::value_t::string:
      return DefaultsValue(json.get<std::string>());
    case Json::value_t::array: {
      DefaultsArray out;
      for (const Json& element : json) {
        std::optional<DefaultsValue> decoded = decode(element);
        if (!decoded) return std::nullopt;
        out.push_back(std::move(*decoded));
      }
      return DefaultsValue(std::move(out));
    }
    case Json::value_t::object: {
      if (json.size() != 1) return std::nullopt;
      const auto member = json.begin();
      if (member.key() == "data" && member->is_string()) {
        std::optional<std::string> bytes = fromBase64(member->get<std::string>());
        if (!bytes) return std::nullopt;
        return DefaultsValue(DefaultsData{std::move(*bytes)});
      }
      if (member.key() == "dictionary" && member->is_object()) {
        DefaultsDictionary out;
        for (const auto& [key, element] : member->items()) {
          std::optional<DefaultsValue> decoded = decode(element);
          if (!decoded) return std::nullopt;
          out.emplace(key, std::move(*decoded));
        }
        return DefaultsValue(std::move(out));
      }
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

// The truth of a stored text: see UserDefaults::boolean.
bool textIsTrue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                             text[i] == '\r' || text[i] == '\f' || text[i] == '\v')) {
    ++i;
  }
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  if (i == text.size()) return false;
  const char first = text[i];
  return first == 'Y' || first == 'y' || first == 'T' || first == 't' ||
         (first >= '1' && first <= '9');
}

}  // namespace

bool UserDefaults::boolean(std::string_view key) const {
  const std::optional<DefaultsValue> value = object(key);
  if (!value) return false;
  if (const bool* flag = value->getIf<bool>()) return *flag;
  if (const std::int64_t* number = value->getIf<std::int64_t>()) return *number != 0;
  if (const double* number = value->getIf<double>()) return *number != 0;
  if (const std::string* text = value->getIf<std::string>()) return textIsTrue(*text);
  return false;
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
  const std::optional<DefaultsValue> value = object(key);
  if (!value) return std::nullopt;
  if (const std::string* text = value->getIf<std::string>()) return *text;
  if (const bool* flag = value->getIf<bool>()) return std::string(*flag ? "1" : "0");
  if (const std::int64_t* number = value->getIf<std::int64_t>()) return std::to_string(*number);
  if (const double* number = value->getIf<double>()) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, *number);
    return std::string(buffer, result.ptr);
  }
  return std::nullopt;
}

std::optional<std::string> UserDefaults::data(std::string_view key) const {
  std::optional<DefaultsData> value = typedObject<DefaultsData>(key);
  if (!value) return std::nullopt;
  return std::move(value->bytes);
}

std::optional<DefaultsArray> UserDefaults::array(std::string_view key) const {
  return typedObject<DefaultsArray>(key);
}

std::optional<DefaultsDictionary> UserDefaults::dictionary(std::string_view key) const {
  return typedObject<DefaultsDictionary>(key);
}

struct JsonFileDefaults::Member {
  std::optional<DefaultsValue> value;
  // The member as found in the file, when it does not decode.
  Json kept;
};

JsonFileDefaults::JsonFileDefaults(std::filesystem::path file, std::chrono::milliseconds writeDelay)
    : file_(std::move(file)), writeDelay_(writeDelay) {
  load();
}

JsonFileDefaults::~JsonFileDefaults() {
  flush();
  writer_.reset();
}

void JsonFileDefaults::load() {
  std::string bytes;
  try {
    bytes = readRegularFile(file_, maxFileBytes);
  } catch (const FileReadError& error) {
    if (error.code() == std::errc::no_such_file_or_directory) return;
    if (error.code() == std::errc::file_too_large) {
      setAside("it is " + error.reason());
      return;
    }
    // Replacing a file we could not read would lose every setting in it.
    writable_ = false;
    loadProblem_ = "Brimlet cannot read its settings file " + file_.string() + " (" +
                   error.reason() + "). Changes to the settings last until Brimlet quits.";
    qWarning("Brimlet: %s", loadProblem_->c_str());
    return;
  }
  if (!jsonNestingWithin(bytes)) {
    setAside("it nests deeper than " + std::to_string(maxJsonNesting) + " levels");
    return;
  }
  const Json json = Json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) {
    setAside(json.is_discarded() ? "it is not valid JSON" : "it is not a JSON object");
    return;
  }
  for (const auto& [key, member] : json.items()) {
    std::optional<DefaultsValue> value = decode(member);
    auto made = std::make_shared<Member>();
    if (value) {
      made->value = std::move(value);
    } else {
      made->kept = member;
    }
    members_.emplace(key, std::move(made));
  }
}

void JsonFileDefaults::setAside(const std::string& reason) {
  // The damaged file stays beside the new one, so that a hand edit gone
  // wrong can be mended instead of being overwritten by the next change.
  try {
    const std::filesystem::path aside = moveFileAside(linkedFile(file_), ".unreadable");
    loadProblem_ = "Brimlet could not read its settings file " + file_.string() + " (" + reason +
                   "), so it started with the standard settings. The old file is kept as " +
                   aside.string() + ".";
  } catch (const std::system_error& error) {
    writable_ = false;
    loadProblem_ = "Brimlet could not read its settings file " + file_.string() + " (" + reason +
                   ") and could not move it aside (" + error.what() +
                   "), so it started with the standard settings, which last until it quits.";
  }
  qWarning("Brimlet: %s", loadProblem_->c_str());
}

std::optional<DefaultsValue> JsonFileDefaults::object(std::string_view key) const {
  const std::lock_guard lock(mutex_);
  const auto found = members_.find(key);
  if (found == members_.end()) return std::nullopt;
  return found->second->value;
}

void JsonFileDefaults::set(std::string_view key, DefaultsValue value) {
  checkFinite(value);
  auto member = std::make_shared<Member>();
  member->value = std::move(value);
  const std::lock_guard lock(mutex_);
  members_.insert_or_assign(std::string(key), std::move(member));
  changed();
}

void JsonFileDefaults::remove(std::string_view key) {
  const std::lock_guard lock(mutex_);
  const auto found = members_.find(key);
  if (found == members_.end()) return;
  members_.erase(found);
  changed();
}

void JsonFileDefaults::changed() {
  ++changes_;
  if (!writable_ || scheduled_) return;
  scheduled_ = true;
  hurry_ = false;
  dueAt_ = std::chrono::steady_clock::now() + writeDelay_;
  if (!writer_) writer_ = std::make_unique<SerialQueue>("Brimlet.Settings");
  writer_->async([this] { writeWhenDue(); });
}

void JsonFileDefaults::writeWhenDue() {
  {
    std::unique_lock lock(mutex_);
    due_.wait_until(lock, dueAt_, [this] { return hurry_; });
  }
  writePending();
}

void JsonFileDefaults::flush() {
  {
    const std::lock_guard lock(mutex_);
    hurry_ = true;
  }
  due_.notify_all();
  writePending();
}

void JsonFileDefaults::writePending() {
  const std::lock_guard writing(writing_);
  Members members;
  std::uint64_t upTo = 0;
  {
    const std::lock_guard lock(mutex_);
    if (written_ == changes_ || !writable_) return;
    // The members are shared, not copied: a large value costs the change
    // that made it, not every write after it.
    members = members_;
    upTo = changes_;
    scheduled_ = false;
  }
  Json json = Json::object();
  for (const auto& [key, member] : members) {
    json[key] = member->value ? encode(*member->value) : member->kept;
  }
  try {
    // Texts come from Qt and are UTF-8; a stray invalid byte is replaced
    // rather than losing the whole file.
    const std::string bytes = json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    const std::filesystem::path target = linkedFile(file_);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
    writeFileAtomically(target, bytes);
  } catch (const std::exception& error) {
    // The values stay for this run; the next change tries again.
    qWarning("Brimlet: cannot save the settings: %s", error.what());
  }
  const std::lock_guard lock(mutex_);
  written_ = std::max(written_, upTo);
}

namespace {

JsonFileDefaults& standardStore() {
  static JsonFileDefaults store(defaultsFile());
  return store;
}

}  // namespace

UserDefaults& standardUserDefaults() { return standardStore(); }

const std::optional<std::string>& standardUserDefaultsProblem() {
  return standardStore().loadProblem();
}

}  // namespace brimlet::platform
