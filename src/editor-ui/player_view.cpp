#include "editor-ui/player_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <cmath>

#include "editor/preview_player.h"

namespace brimlet {

QSize PlayerFrameSink::pixelSize() const {
  std::lock_guard lock(mutex_);
  return size_;
}

void PlayerFrameSink::setPixelSize(QSize size) {
  std::lock_guard lock(mutex_);
  size_ = size;
}

void PlayerFrameSink::present(const PreviewFrame& frame) {
  if (view_) view_->showFrame(frame);
}

PlayerView::PlayerView(QWidget* parent) : QWidget(parent) {
  sink_->attach(this);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumSize(0, 0);
  // A click on the picture takes the focus from a text field, so that the editor keys act.
  setFocusPolicy(Qt::ClickFocus);
  redraw_.setSingleShot(true);
  redraw_.setInterval(60);
  connect(&redraw_, &QTimer::timeout, this, [this] {
    if (!player_ || player_->rate() != 0) return;  // a playing player draws on its own
    const auto item = player_->currentItem();
    if (!item) return;
    if (const auto composition = item->videoComposition()) item->setVideoComposition(*composition);
  });
}

void PlayerView::setAspectRatio(double ratio) {
  if (!(ratio > 0) || !std::isfinite(ratio) || ratio == aspectRatio_) return;
  aspectRatio_ = ratio;
  updateSinkSize();
  update();
}

void PlayerView::setPlayer(PreviewPlayer* player) {
  if (player == player_) return;
  player_ = player;
  if (!player_) frame_ = QImage();
  update();
}

void PlayerView::setMessage(std::optional<QString> message) {
  if (message == message_) return;
  message_ = std::move(message);
  update();
}

QRect PlayerView::pictureRect() const {
  const QRectF area = rect();
  if (area.isEmpty()) return {};
  double width = area.width();
  double height = width / aspectRatio_;
  if (height > area.height()) {
    height = area.height();
    width = height * aspectRatio_;
  }
  const QRectF picture(area.center().x() - width / 2, area.center().y() - height / 2, width,
                       height);
  return picture.toAlignedRect().intersected(rect());
}

void PlayerView::showFrame(const PreviewFrame& frame) {
  frame_ = frame.image;
  update();
}

void PlayerView::updateSinkSize() {
  const QRect picture = pictureRect();
  const double ratio = devicePixelRatioF();
  sink_->setPixelSize(QSize(static_cast<int>(std::lround(picture.width() * ratio)),
                            static_cast<int>(std::lround(picture.height() * ratio))));
}

void PlayerView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateSinkSize();
  redraw_.start();
}

void PlayerView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  const QRect picture = pictureRect();
  if (!frame_.isNull() && !picture.isEmpty()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(picture, frame_);
  }
  if (message_ && !message_->isEmpty()) {
    QFont font = this->font();
    painter.setFont(font);
    const int margin = 16;
    const int maxWidth = std::max(0, std::min(width() - 2 * margin, 560));
    QRect text = painter.fontMetrics().boundingRect(QRect(0, 0, maxWidth, 2000),
                                                    Qt::TextWordWrap | Qt::AlignCenter, *message_);
    QRect box = text.adjusted(-14, -10, 14, 10);
    box.moveCenter(QPoint(rect().center().x(), 0));
    box.moveBottom(rect().bottom() - margin);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    painter.fillPath(path, QColor(0, 0, 0, 200));
    painter.setPen(QColor(255, 120, 110));
    painter.drawText(box.adjusted(14, 10, -14, -10), Qt::TextWordWrap | Qt::AlignCenter, *message_);
  }
}

}  // namespace brimlet
