#pragma once

#include <QImage>

#include "media/ffmpeg_handles.h"

namespace brimlet::media {

// Turns decoded pictures into premultiplied RGBA8888 (opaque), converted with
// each frame's matrix and range (BT.709 when untagged). Keeps its scaler and
// buffer pool between calls, so one converter per thread converts a stream of
// same-sized frames without allocating. One thread at a time.
class FrameConverter {
 public:
  FrameConverter() = default;
  FrameConverter(const FrameConverter&) = delete;
  FrameConverter& operator=(const FrameConverter&) = delete;

  // The image wraps a pooled buffer of its own and may outlive the converter.
  // Throws MediaError.
  QImage toImage(const AVFrame& frame);

 private:
  ScaleContext scale_;
  int scaleColour_ = -1;
  BufferPool pool_;
  std::size_t poolBytes_ = 0;
};

}  // namespace brimlet::media
