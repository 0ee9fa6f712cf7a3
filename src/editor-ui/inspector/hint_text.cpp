#include "editor-ui/inspector/hint_text.h"

#include <QWidget>

#include "ui/hint_panel.h"
#include "ui/hover_hint.h"

namespace brimlet {

void setHintText(HoverHint& hint, const QString& text) {
  const QString old = hint.text();
  if (old == text) return;
  hint.setText(text);
  auto* widget = qobject_cast<QWidget*>(hint.parent());
  if (widget == nullptr || !widget->underMouse() || old.isEmpty()) return;
  HintPanel& panel = HintPanel::shared();
  if (!panel.isVisible() || panel.text() != old) return;
  if (text.isEmpty()) {
    HintPanel::hideShared();
  } else {
    panel.showText(text);
  }
}

}  // namespace brimlet
