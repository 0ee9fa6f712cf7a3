#include "ui/menu_text.h"

namespace brimlet {

QString menuText(const QString& text) {
  QString escaped = text;
  escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
  return escaped;
}

QString menuText(const std::string& utf8) { return menuText(QString::fromStdString(utf8)); }

}  // namespace brimlet
