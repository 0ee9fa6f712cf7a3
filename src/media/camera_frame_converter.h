#pragma once

#include "media/ffmpeg_handles.h"
#include "platform/camera/camera_source.h"

namespace brimlet::media {

// Turns camera pictures (YUYV, NV12, or MJPEG decoded through FFmpeg) into
// the pictures a video input encodes: YUV420P in limited range, scaled to
// one fixed size whatever the size of the picture given. One thread at a
// time.
class CameraFrameConverter {
 public:
  // The output size; both even and positive, else MediaError.
  CameraFrameConverter(int width, int height);
  ~CameraFrameConverter();
  CameraFrameConverter(const CameraFrameConverter&) = delete;
  CameraFrameConverter& operator=(const CameraFrameConverter&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }

  // A new picture. Throws MediaError for a frame whose bytes do not hold its
  // stated size, or a JPEG that does not decode.
  Frame convert(const platform::CameraFrame& frame);

 private:
  // The camera picture as an FFmpeg frame that borrows the camera's bytes
  // (or owns the decoded JPEG).
  Frame wrap(const platform::CameraFrame& frame);

  int width_;
  int height_;
  CodecContext jpegDecoder_;
  Packet packet_ = makePacket();
  ScaleContext scaler_;
};

}  // namespace brimlet::media
