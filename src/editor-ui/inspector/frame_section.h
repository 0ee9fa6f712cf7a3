#pragma once

#include <QWidget>
#include <array>

namespace brimlet {

class FrameSlider;
class PreviewModel;

// The Frame section's content: padding, corners and shadow of the frame style in effect, each a
// slider row that changes the edit live while it moves and commits one undo step when let go.
// The rows are disabled while the edit's fill is none. The fill is never touched here.
class FrameSection : public QWidget {
  Q_OBJECT

 public:
  explicit FrameSection(PreviewModel& model, QWidget* parent = nullptr);

  FrameSlider* padding() const { return rows_[0]; }
  FrameSlider* corners() const { return rows_[1]; }
  FrameSlider* shadow() const { return rows_[2]; }

 private:
  void refresh();

  PreviewModel& model_;
  std::array<FrameSlider*, 3> rows_{};
};

}  // namespace brimlet
