#include "capture/webcam_file_writer.h"

#include <cmath>
#include <utility>

#include "capture/recording_error.h"
#include "media/media_error.h"

namespace brimlet {

namespace {

constexpr std::int32_t timeScale = 90000;
constexpr std::int64_t bitRate = 8'000'000;
// Pictures closer than this to the last one written are dropped.
constexpr double minimumSpacing = 0.001;

}  // namespace

WebcamFileWriter::WebcamFileWriter(std::filesystem::path path) : path_(std::move(path)) {}

WebcamFileWriter::~WebcamFileWriter() = default;

std::optional<std::pair<int, int>> WebcamFileWriter::size() const {
  if (!converter_) return std::nullopt;
  return std::pair{converter_->width(), converter_->height()};
}

std::exception_ptr WebcamFileWriter::writerError(const char* step) const {
  if (writer_) {
    if (auto description = writer_->errorDescription()) {
      return std::make_exception_ptr(MediaError(step, *description));
    }
  }
  return std::make_exception_ptr(RecordingError(RecordingError::Case::webcamWriteFailed));
}

void WebcamFileWriter::startWriting(const platform::CameraFrame& first) {
  // The encoder takes even sizes only; an odd camera size loses its last
  // row or column.
  const int width = std::max(2, first.width & ~1);
  const int height = std::max(2, first.height & ~1);
  auto writer = media::makeAssetWriter(path_, media::AssetFileType::quickTimeMovie);
  media::VideoInputSettings settings;
  settings.codec = media::VideoCodec::h264;
  settings.width = width;
  settings.height = height;
  settings.averageBitRate = bitRate;
  settings.expectsMediaDataInRealTime = true;
  settings.mediaTimeScale = timeScale;
  // The editor seeks in this file beside recording.mov: a seek decodes from
  // the keyframe before its target, which stays within a second.
  settings.maxKeyFrameIntervalDuration = 1;
  media::AssetWriterVideoInput& input = writer->addVideoInput(settings);
  writer->setMovieFragmentInterval(1.0);
  auto converter = std::make_unique<media::CameraFrameConverter>(width, height);
  if (!writer->startWriting()) {
    writer_ = std::move(writer);
    const std::exception_ptr failure = writerError("start webcam.mov");
    writer_.reset();
    std::rethrow_exception(failure);
  }
  writer->startSession(media::MediaTime{0, timeScale});
  writer_ = std::move(writer);
  input_ = &input;
  converter_ = std::move(converter);
}

void WebcamFileWriter::append(const platform::CameraFrame& frame, double t) {
  if (error_) return;
  if (!writer_) {
    try {
      startWriting(frame);
    } catch (...) {
      error_ = std::current_exception();
      return;
    }
  }
  const double start = startHostTime_.value_or(t);
  if (lastHostTime_ && t - *lastHostTime_ < minimumSpacing) return;
  if (!input_->isReadyForMoreMediaData()) return;
  media::Frame picture;
  try {
    picture = converter_->convert(frame);
  } catch (const MediaError&) {
    // One damaged camera picture (a torn JPEG) is skipped, as players do.
    return;
  }
  const media::MediaTime time{std::llround((t - start) * timeScale), timeScale};
  if (!input_->append(*picture, time)) {
    error_ = writerError("write webcam.mov");
    return;
  }
  startHostTime_ = start;
  lastHostTime_ = t;
}

void WebcamFileWriter::finish() {
  if (!writer_) return;
  if (writer_->status() == media::AssetWriter::Status::writing) {
    if (!writer_->finishWriting() && !error_) error_ = writerError("finish webcam.mov");
  } else if (!error_) {
    error_ = writerError("finish webcam.mov");
  }
}

}  // namespace brimlet
