#pragma once

// The floating panel of a running take: the status symbol, the elapsed time,
// Pause/Resume and Stop, above every window and without ever taking the
// focus from the application being recorded. Its owner also hides the main
// window for the length of a take and brings it back after, as the settings
// ask. Main thread only.

#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>
#include <memory>

namespace brimlet {

class PlainHandButton;
class RecordingController;
class WindowScenes;

// The panel's row, a capsule drawn from the palette.
class RecordingPanelView : public QWidget {
  Q_OBJECT

 public:
  explicit RecordingPanelView(RecordingController& controller, QWidget* parent = nullptr);

  // Below the top of the available area of the screen under the pointer.
  static constexpr int topMargin = 12;

  QLabel* timeLabel() const { return time_; }
  PlainHandButton* pauseButton() const { return pause_; }
  PlainHandButton* stopButton() const { return stop_; }
  QLabel* statusSymbol() const { return status_; }
  // The status symbol fades out and in again, once a second, while the take
  // runs unpaused.
  bool isPulsing() const;

  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  RecordingController& controller_;
  QLabel* status_ = nullptr;
  QLabel* time_ = nullptr;
  PlainHandButton* pause_ = nullptr;
  PlainHandButton* stop_ = nullptr;
  QPropertyAnimation* pulse_ = nullptr;
  QPoint dragOffset_;
};

class RecordingPanel : public QObject {
  Q_OBJECT

 public:
  // Follows every store of the controller's state. Both must outlive it.
  RecordingPanel(RecordingController& controller, WindowScenes& scenes, QObject* parent = nullptr);
  ~RecordingPanel() override;

  // Brings the panel and the main window in line with the state: starting
  // hides the main window, recording shows the panel and hides the main
  // window (each as its setting says); idle removes the panel and shows the
  // hidden window again where it was, without activating it; the other
  // states change nothing.
  void sync();

  RecordingPanelView* panel() const { return panel_.get(); }
  QWidget* hiddenMainWindow() const { return hiddenMainWindow_; }

 private:
  void makePanel();
  void hideMainWindow();

  RecordingController& controller_;
  WindowScenes& scenes_;
  std::unique_ptr<RecordingPanelView> panel_;
  QPointer<QWidget> hiddenMainWindow_;
  QPoint hiddenMainPosition_;
};

}  // namespace brimlet
