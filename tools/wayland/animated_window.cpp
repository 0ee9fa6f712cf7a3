// A window for the Wayland capture tests: a fixed background colour with a
// white square that crosses it about sixty times a second, so that the
// compositor has a new picture for every frame. Run it with
// QT_QPA_PLATFORM=wayland; it prints "shown" once its first picture is on
// screen and runs until it is ended.
//
//   animated_window [RRGGBB]   (the background, 20A060 unless given)

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>
#include <cstdio>

namespace {

class AnimatedWindow final : public QRasterWindow {
 public:
  explicit AnimatedWindow(QColor background) : background_(background) {
    connect(&timer_, &QTimer::timeout, this, [this] {
      ++step_;
      update();
    });
    timer_.start(16);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(), size()), background_);
    const int side = std::max(20, height() / 6);
    const int travel = std::max(1, width() - side);
    painter.fillRect((step_ * 8) % travel, (height() - side) / 2, side, side, Qt::white);
    if (!shown_) {
      shown_ = true;
      QTimer::singleShot(0, this, [] {
        std::puts("shown");
        std::fflush(stdout);
      });
    }
  }

 private:
  QColor background_;
  QTimer timer_;
  int step_ = 0;
  bool shown_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList arguments = QGuiApplication::arguments();
  const QColor background(QStringLiteral("#") +
                          (arguments.size() > 1 ? arguments[1] : QStringLiteral("20A060")));
  AnimatedWindow window(background.isValid() ? background : QColor(0x20, 0xA0, 0x60));
  window.setTitle(QStringLiteral("Animated"));
  window.resize(640, 480);
  window.show();
  return QGuiApplication::exec();
}
