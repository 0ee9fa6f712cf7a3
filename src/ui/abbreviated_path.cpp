#include "ui/abbreviated_path.h"

#include <QFile>
#include <string>

#include "model/recent_recording.h"
#include "platform/paths.h"

namespace brimlet {

QString abbreviatedPath(const std::filesystem::path& path) {
  return abbreviatedPath(path, platform::homeFolder());
}

QString abbreviatedPath(const std::filesystem::path& path, const std::filesystem::path& home) {
  const std::string text = standardizedPath(path).string();
  const std::string homeText = standardizedPath(home).string();
  std::string shown = text;
  if (!homeText.empty() && text == homeText) {
    shown = "~";
  } else if (!homeText.empty() && homeText != "/" && text.size() > homeText.size() &&
             text.compare(0, homeText.size(), homeText) == 0 && text[homeText.size()] == '/') {
    shown = "~" + text.substr(homeText.size());
  }
  return QFile::decodeName(QByteArray::fromStdString(shown));
}

}  // namespace brimlet
