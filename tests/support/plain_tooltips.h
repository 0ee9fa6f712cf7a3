#pragma once

// Hints are the shared hint bubble: a widget given a plain tooltip would
// show the platform's other style of hint beside it.

#include <QWidget>
#include <string>
#include <vector>

namespace brimlet::testing {

// Every widget in `root`, shown or not, that carries a plain tooltip.
inline std::vector<std::string> plainToolTips(const QWidget& root) {
  std::vector<std::string> found;
  for (const QWidget* widget : root.findChildren<const QWidget*>()) {
    if (widget->toolTip().isEmpty()) continue;
    found.push_back("\"" + widget->toolTip().toStdString() + "\" (" +
                    widget->metaObject()->className() + ")");
  }
  return found;
}

}  // namespace brimlet::testing
