#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <functional>

class QWidget;

namespace brimlet {

// Explains a control in the shared hint bubble (HintPanel) once the pointer
// has rested on it for 0.45 s. Leaving the control, hiding it or destroying
// it hides the bubble at once and drops a pending showing; an empty text
// shows nothing and hides the bubble of another control. One hint shows at
// a time, and none while a menu or another pop-up is open: opening one
// hides the bubble, so that a control's hint never covers its own menu.
// Owned by the widget; main thread only.
class HoverHint : public QObject {
  Q_OBJECT

 public:
  static constexpr int delayMs = 450;

  HoverHint(QWidget* widget, QString text);
  ~HoverHint() override;

  void setText(QString text) { text_ = std::move(text); }
  // For a control whose parts explain themselves apart (the buttons drawn
  // on a list's rows): the text is asked of `textAt` for the pointer's
  // place in the widget as it moves. Moving onto another part hides the
  // bubble at once, and that part's hint waits the delay afresh.
  void setTextAt(std::function<QString(QPoint)> textAt);
  const QString& text() const { return text_; }
  bool isPending() const { return pending_.isActive(); }

  // What the pointer's entering (true) or leaving (false) does.
  void hoverChanged(bool hovering);
  // Drops a pending showing; a bubble already shown stays.
  void cancel();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void hide();
  void pointerMoved(QPoint position);

  QWidget* widget_;
  QString text_;
  std::function<QString(QPoint)> textAt_;
  QTimer pending_;
};

// Gives `widget` the hint `text`, replacing the text of one it has.
HoverHint* hoverHint(QWidget* widget, const QString& text);
// The text of `widget`'s hint; empty when it has none.
QString hoverHintText(const QWidget* widget);

}  // namespace brimlet
