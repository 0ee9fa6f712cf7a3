#include "platform/autostart.h"

#include <QCoreApplication>
#include <QFile>
#include <fstream>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace brimlet::platform {

namespace {

constexpr std::string_view reservedCharacters = " \t\n\"'\\><~|&;$*?#()`";

std::string quoteArgument(std::string_view argument) {
  for (const char c : argument) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      throw LoginItemError("The program path contains a control character: " +
                           std::string(argument));
    }
  }
  const bool needsQuotes =
      argument.empty() || argument.find_first_of(reservedCharacters) != std::string_view::npos;
  std::string quoted;
  if (needsQuotes) quoted.push_back('"');
  for (const char c : argument) {
    if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted.push_back('\\');
    if (c == '%') quoted.push_back('%');
    quoted.push_back(c);
  }
  if (needsQuotes) quoted.push_back('"');
  return quoted;
}

// The string-value escape of desktop files, applied to the whole value.
std::string escapeValue(std::string_view value) {
  std::string out;
  for (const char c : value) {
    if (c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string trimmed(std::string_view text) {
  const auto begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(" \t\r");
  return std::string(text.substr(begin, end - begin + 1));
}

}  // namespace

std::string desktopExecValue(const std::vector<std::string>& arguments) {
  std::string joined;
  for (const std::string& argument : arguments) {
    if (!joined.empty()) joined.push_back(' ');
    joined += quoteArgument(argument);
  }
  return escapeValue(joined);
}

std::string autostartEntryText(const std::filesystem::path& executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Brimlet\n"
         "Exec=" +
         desktopExecValue({executable.string()}) +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

AutostartLoginItem::AutostartLoginItem(std::filesystem::path entry,
                                       std::filesystem::path executable)
    : entry_(std::move(entry)), executable_(std::move(executable)) {}

AutostartLoginItem AutostartLoginItem::forThisApplication() {
  std::filesystem::path executable = "/proc/self/exe";
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::read_symlink(executable, error);
  if (!error) {
    executable = resolved;
  } else if (QCoreApplication::instance() != nullptr) {
    executable = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
  }
  return AutostartLoginItem(autostartFolder() / "brimlet.desktop", executable);
}

void AutostartLoginItem::enable() {
  const std::string text = autostartEntryText(executable_);
  try {
    // A dotfiles manager may keep the entry elsewhere behind a link: the
    // file it leads to is replaced, and the link stays.
    const std::filesystem::path target = linkedFile(entry_);
    std::filesystem::create_directories(target.parent_path());
    writeFileAtomically(target, text);
  } catch (const std::system_error& error) {
    throw LoginItemError("The login item could not be added: " + error.code().message() + ".");
  }
}

void AutostartLoginItem::disable() {
  std::error_code error;
  std::filesystem::remove(entry_, error);
  if (error) {
    throw LoginItemError("The login item could not be removed: " + error.message() + ".");
  }
}

bool AutostartLoginItem::isEnabled() const {
  std::error_code error;
  if (!std::filesystem::is_regular_file(entry_, error)) return false;
  std::ifstream file(entry_);
  if (!file) return false;
  bool inMainGroup = false;
  std::string line;
  while (std::getline(file, line)) {
    const std::string text = trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    if (text.front() == '[') {
      inMainGroup = text == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup) continue;
    const auto equals = text.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = trimmed(std::string_view(text).substr(0, equals));
    const std::string value = trimmed(std::string_view(text).substr(equals + 1));
    if (key == "Hidden" && value == "true") return false;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
  }
  return true;
}

}  // namespace brimlet::platform
