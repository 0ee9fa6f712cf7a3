#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

namespace brimlet {

// Explains a control in the shared hint bubble (HintPanel) once the pointer
// has rested on it for 0.45 s. Leaving the control, hiding it or destroying
// it hides the bubble at once and drops a pending showing; an empty text
// shows nothing and hides the bubble of another control. One hint shows at
// a time. Owned by the widget; main thread only.
class HoverHint : public QObject {
  Q_OBJECT

 public:
  static constexpr int delayMs = 450;

  HoverHint(QWidget* widget, QString text);
  ~HoverHint() override;

  void setText(QString text) { text_ = std::move(text); }
  const QString& text() const { return text_; }
  bool isPending() const { return pending_.isActive(); }

  // What the pointer's entering (true) or leaving (false) does.
  void hoverChanged(bool hovering);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void hide();

  QWidget* widget_;
  QString text_;
  QTimer pending_;
};

// Gives `widget` the hint `text`, replacing the text of one it has.
HoverHint* hoverHint(QWidget* widget, const QString& text);

}  // namespace brimlet
