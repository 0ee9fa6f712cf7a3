#pragma once

#include <QWidget>

namespace brimlet {

class PreviewModel;

// The inspector column of the editor window. It decides its own width and takes the height it
// is given; its sections are added to it as they are built.
class EditorInspector : public QWidget {
  Q_OBJECT

 public:
  static constexpr int idealWidth = 300;

  explicit EditorInspector(PreviewModel& model, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {idealWidth, 400}; }

 private:
  PreviewModel& model_;
};

}  // namespace brimlet
