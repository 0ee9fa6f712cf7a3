#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <mutex>
#include <optional>

#include "editor/preview_frame_sink.h"

namespace brimlet {

class PlayerView;
class PreviewPlayer;

// The frame sink of a player view: the player's threads read the size to render at, the main
// thread hands it finished frames. Outlives its view safely (frames then go nowhere).
class PlayerFrameSink : public PreviewFrameSink {
 public:
  QSize pixelSize() const override;
  void present(const PreviewFrame& frame) override;

  void setPixelSize(QSize size);
  void attach(PlayerView* view) { view_ = view; }

 private:
  mutable std::mutex mutex_;  // guards size_
  QSize size_;
  QPointer<PlayerView> view_;
};

// Shows the preview player's picture fitted at the output format's aspect ratio on black; the
// frames are rendered at the picture's size in device pixels. A message (a failed rebuild) can
// be shown over the picture.
class PlayerView : public QWidget {
  Q_OBJECT

 public:
  explicit PlayerView(QWidget* parent = nullptr);

  // Handed to the preview factory; the view keeps it up to date with its size.
  const std::shared_ptr<PlayerFrameSink>& sink() const { return sink_; }

  // Width over height of the output; the picture follows at once.
  void setAspectRatio(double ratio);
  double aspectRatio() const { return aspectRatio_; }
  // The player whose current frame is drawn again after a resize; none while loading.
  void setPlayer(PreviewPlayer* player);
  PreviewPlayer* player() const { return player_; }
  void setMessage(std::optional<QString> message);
  const std::optional<QString>& message() const { return message_; }

  // Where the picture lies in the view: aspect-fit, centred.
  QRect pictureRect() const;
  const QImage& frame() const { return frame_; }
  void showFrame(const PreviewFrame& frame);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void updateSinkSize();

  std::shared_ptr<PlayerFrameSink> sink_ = std::make_shared<PlayerFrameSink>();
  double aspectRatio_ = 16.0 / 9.0;
  PreviewPlayer* player_ = nullptr;
  std::optional<QString> message_;
  QImage frame_;
  // Coalesces the redraws a live resize asks for.
  QTimer redraw_;
};

}  // namespace brimlet
