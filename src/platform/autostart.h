#pragma once

// The login item: whether the desktop starts Brimlet when the user logs in,
// kept as an XDG autostart entry (a .desktop file in $XDG_CONFIG_HOME/
// autostart). The desktop reads the entry and starts the program itself;
// nothing here runs a shell or a program.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet::platform {

// A failed change of the login item; what() is the message for the user.
class LoginItemError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The login-item service as the settings use it. Main thread.
class LoginItem {
 public:
  virtual ~LoginItem() = default;
  // Throws LoginItemError.
  virtual void enable() = 0;
  // Throws LoginItemError. Succeeds when there was nothing to remove.
  virtual void disable() = 0;
  // Whether the desktop will start the application at login.
  virtual bool isEnabled() const = 0;
};

class AutostartLoginItem final : public LoginItem {
 public:
  // `entry` is the .desktop file; `executable` the program it starts.
  AutostartLoginItem(std::filesystem::path entry, std::filesystem::path executable);

  // The entry autostartFolder()/brimlet.desktop for the running program.
  static AutostartLoginItem forThisApplication();

  void enable() override;
  void disable() override;
  // True when the entry exists and neither hides itself ("Hidden=true") nor
  // is switched off ("X-GNOME-Autostart-enabled=false").
  bool isEnabled() const override;

  const std::filesystem::path& entry() const { return entry_; }

 private:
  std::filesystem::path entry_;
  std::filesystem::path executable_;
};

// The value of an Exec key that runs `arguments` as given: each argument that
// holds a reserved character is put in double quotes with `"`, `` ` ``, `$` and
// `\` escaped, "%" is doubled, and the string-value escapes are applied on
// top. Throws LoginItemError for an argument with a control character, which
// cannot be carried safely.
std::string desktopExecValue(const std::vector<std::string>& arguments);

// The entry's file text for a program.
std::string autostartEntryText(const std::filesystem::path& executable);

}  // namespace brimlet::platform
