#pragma once

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "media/asset_writer.h"
#include "media/camera_frame_converter.h"
#include "platform/camera/camera_source.h"

namespace brimlet {

// Writes the camera pictures of one take into webcam.mov: H.264 at 8 Mb/s,
// time scale 90000, in a fragmented QuickTime movie (a crash keeps what was
// written). The file starts with the first picture, which fixes its size;
// later pictures of another size are scaled to it. Time zero is the first
// picture written. No lock: every call runs on the webcam recorder's frame
// queue, and finish() after the recorder has taken the writer off it.
class WebcamFileWriter {
 public:
  explicit WebcamFileWriter(std::filesystem::path path);
  ~WebcamFileWriter();
  WebcamFileWriter(const WebcamFileWriter&) = delete;
  WebcamFileWriter& operator=(const WebcamFileWriter&) = delete;

  // Writes `frame` at recording time t (seconds). A picture less than 1 ms
  // after the last one written is dropped, as is one the encoder is not
  // ready for. Failures are kept in error(); once failed, pictures are
  // ignored.
  void append(const platform::CameraFrame& frame, double t);
  // Completes the file. With no picture ever written nothing happens.
  void finish();

  const std::filesystem::path& path() const { return path_; }
  std::optional<double> startHostTime() const { return startHostTime_; }
  std::optional<double> lastHostTime() const { return lastHostTime_; }
  std::exception_ptr error() const { return error_; }
  // The file's picture size, known from the first picture.
  std::optional<std::pair<int, int>> size() const;

 private:
  void startWriting(const platform::CameraFrame& first);
  // The writer's own failure, else RecordingError (webcamWriteFailed).
  std::exception_ptr writerError(const char* step) const;

  std::filesystem::path path_;
  std::optional<double> startHostTime_;
  std::optional<double> lastHostTime_;
  std::exception_ptr error_;
  std::unique_ptr<media::AssetWriter> writer_;
  media::AssetWriterVideoInput* input_ = nullptr;
  std::unique_ptr<media::CameraFrameConverter> converter_;
};

}  // namespace brimlet
