#include "editor-ui/editor_inspector.h"

namespace brimlet {

EditorInspector::EditorInspector(PreviewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  setFixedWidth(idealWidth);
}

}  // namespace brimlet
