#pragma once

// Stand-ins for the platform services that the settings and the look-preset
// store reach: an in-memory defaults store that logs every write, a desktop
// presence and a login item that log what they are asked to do.

#include <string>
#include <vector>

#include "platform/app_presence.h"
#include "platform/autostart.h"
#include "platform/defaults.h"

namespace brimlet::testing {

// One log shared by the fakes, so that tests can check the order of writes
// and presence calls together.
using CallLog = std::vector<std::string>;

class SpyDefaults final : public platform::UserDefaults {
 public:
  explicit SpyDefaults(CallLog* log = nullptr) : log_(log) {}

  std::optional<platform::DefaultsValue> object(std::string_view key) const override;
  void set(std::string_view key, platform::DefaultsValue value) override;
  void remove(std::string_view key) override;

  // Puts a value in place without logging it, as a former run would have.
  void preset(std::string_view key, platform::DefaultsValue value);
  bool contains(std::string_view key) const { return values_.contains(key); }
  const platform::DefaultsDictionary& values() const { return values_; }
  // The keys written or removed so far, in order.
  std::vector<std::string> writes;

 private:
  CallLog* log_;
  platform::DefaultsDictionary values_;
};

class FakePresence final : public platform::AppPresence {
 public:
  explicit FakePresence(CallLog* log = nullptr) : log_(log) {}
  bool anyWindowFullScreen() const override { return fullScreen; }
  platform::ActivationPolicy activationPolicy() const override { return policy; }
  void setActivationPolicy(platform::ActivationPolicy newPolicy) override;
  void activate() override;

  bool fullScreen = false;
  platform::ActivationPolicy policy = platform::ActivationPolicy::regular;

 private:
  CallLog* log_;
};

class FakeLoginItem final : public platform::LoginItem {
 public:
  void enable() override;
  void disable() override;
  bool isEnabled() const override { return enabled; }

  bool enabled = false;
  // When set, enable and disable fail with this message and change nothing.
  std::string failure;
};

// A text of a defaults value for logs: "key=true", "key=3", "key=\"text\"".
std::string describe(std::string_view key, const platform::DefaultsValue& value);

}  // namespace brimlet::testing
