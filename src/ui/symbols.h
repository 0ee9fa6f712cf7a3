#pragma once

// The symbols that controls show, by the names the user interface uses
// ("record.circle", "trash"). Each maps to a freedesktop icon-theme name,
// used where the desktop's theme has that icon, and to an SVG of our own
// (":/symbols/<name>.svg", a black shape on transparency) drawn in the
// colour the control asks for.

#include <QColor>
#include <QIcon>
#include <QString>
#include <span>
#include <string_view>

namespace brimlet {

struct SymbolInfo {
  std::string_view name;
  // Empty where the icon naming of the desktop has no such picture.
  std::string_view themeName;
};

// Every symbol, sorted by name.
std::span<const SymbolInfo> allSymbols();

// The entry of `name`, or null for a name the table does not know.
const SymbolInfo* findSymbol(std::string_view name);

// The resource path of our own SVG of `name`.
QString symbolResource(std::string_view name);

// The desktop theme's icon for the symbol; a null icon where the theme has
// none, or for an unknown name.
QIcon themeSymbolIcon(std::string_view name);

// The symbol in the desktop's look: the theme's icon where the theme has
// one, else ours in the application palette's text colour (the disabled and
// selected colours for those modes), following palette changes. An empty
// icon for an unknown name.
QIcon symbolIcon(std::string_view name);

// Ours in `color`, whatever the theme (a theme's picture has colours of its
// own); drawn at half strength in the disabled mode. An empty icon for an
// unknown name.
QIcon symbolIcon(std::string_view name, const QColor& color);

// The application's own icon (the installed "brimlet" of the icon theme,
// else the copy among our resources), for windows and the tray.
QIcon brimletIcon();

}  // namespace brimlet
