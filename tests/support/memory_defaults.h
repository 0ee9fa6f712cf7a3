#pragma once

// A user-defaults store in memory that counts what is written to it.

#include <string>
#include <vector>

#include "platform/defaults.h"

namespace brimlet::testing {

class MemoryDefaults final : public platform::UserDefaults {
 public:
  std::optional<platform::DefaultsValue> object(std::string_view key) const override {
    const auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  void set(std::string_view key, platform::DefaultsValue value) override {
    writes.emplace_back(key);
    values.insert_or_assign(std::string(key), std::move(value));
  }
  void remove(std::string_view key) override {
    writes.emplace_back(key);
    if (const auto it = values.find(key); it != values.end()) values.erase(it);
  }

  platform::DefaultsDictionary values;
  // The keys set or removed, in order.
  std::vector<std::string> writes;
};

}  // namespace brimlet::testing
