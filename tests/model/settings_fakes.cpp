#include "settings_fakes.h"

namespace brimlet::testing {

std::string describe(std::string_view key, const platform::DefaultsValue& value) {
  std::string text(key);
  text += "=";
  if (const bool* flag = value.getIf<bool>()) {
    text += *flag ? "true" : "false";
  } else if (const std::int64_t* number = value.getIf<std::int64_t>()) {
    text += std::to_string(*number);
  } else if (const std::string* string = value.getIf<std::string>()) {
    text += "\"" + *string + "\"";
  } else {
    text += "...";
  }
  return text;
}

std::optional<platform::DefaultsValue> SpyDefaults::object(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void SpyDefaults::set(std::string_view key, platform::DefaultsValue value) {
  writes.emplace_back(key);
  if (log_ != nullptr) log_->push_back("set " + describe(key, value));
  values_.insert_or_assign(std::string(key), std::move(value));
}

void SpyDefaults::remove(std::string_view key) {
  writes.emplace_back(key);
  if (log_ != nullptr) log_->push_back("remove " + std::string(key));
  if (const auto found = values_.find(key); found != values_.end()) values_.erase(found);
}

void SpyDefaults::preset(std::string_view key, platform::DefaultsValue value) {
  values_.insert_or_assign(std::string(key), std::move(value));
}

void FakePresence::setActivationPolicy(platform::ActivationPolicy newPolicy) {
  policy = newPolicy;
  if (log_ != nullptr) {
    log_->push_back(newPolicy == platform::ActivationPolicy::regular ? "policy regular"
                                                                     : "policy accessory");
  }
}

void FakePresence::activate() {
  if (log_ != nullptr) log_->push_back("activate");
}

void FakeLoginItem::enable() {
  if (!failure.empty()) throw platform::LoginItemError(failure);
  enabled = true;
}

void FakeLoginItem::disable() {
  if (!failure.empty()) throw platform::LoginItemError(failure);
  enabled = false;
}

}  // namespace brimlet::testing
