#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QSlider;

namespace brimlet {

// What a row shows of a stored value: the value held within [low, high], NaN at low. The
// stored value stays as it is until the row is moved.
double heldInRange(double value, double low, double high);

// A labelled slider row: the title, a continuous slider over [minimum, maximum] and the value's
// text. The row shows the value it is given (setValue, pushed by its owner from the model) and
// reports a person's changes only: `change` for every movement of the knob, `done` when the
// knob is let go (also after a press without movement). A key press or a click on the track
// is a change followed at once by done. Values outside the range, infinities and NaN put the
// knob at the nearer end (NaN at the start); the text shows the value itself.
class FrameSlider : public QWidget {
  Q_OBJECT

 public:
  struct Config {
    QString title;
    double minimum = 0;
    double maximum = 1;
    std::function<QString(double)> label;
    std::function<void(double)> change;
    std::function<void()> done;
  };

  // The slider's positions: enough for a tenth of a percent over any of the inspector's ranges.
  static constexpr int steps = 1000;

  explicit FrameSlider(Config config, QWidget* parent = nullptr);

  void setValue(double value);
  double value() const { return value_; }
  QSlider* slider() const { return slider_; }
  QString valueText() const;

  // The slider position of a value, and the value of a position.
  int positionFor(double value) const;
  double valueAt(int position) const;

 private:
  Config config_;
  double value_ = 0;
  QSlider* slider_;
  QLabel* valueLabel_;
};

}  // namespace brimlet
