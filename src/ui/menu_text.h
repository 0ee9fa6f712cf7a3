#pragma once

#include <QString>
#include <string>

namespace brimlet {

// A text that comes from outside (a recording's name, a window's title, a
// device's name) as a menu item's or a button's title. Qt takes "&" there
// as the mark of a shortcut letter and hides it ("Tom & Jerry" would read
// "Tom _Jerry"): each one is doubled, so the text shows as it is.
QString menuText(const QString& text);
QString menuText(const std::string& utf8);

}  // namespace brimlet
