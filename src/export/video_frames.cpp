#include "export/video_frames.h"

#include <utility>

#include "export/export_error.h"
#include "media/media_error.h"

namespace brimlet {
namespace {

// For a stream of whole pictures. Each frame thread holds a picture of its
// own; beyond about eight an export decodes no faster, as the compose workers
// and the encoder share the same cores.
constexpr int kFrameThreads = 8;

}  // namespace

VideoFrames::~VideoFrames() = default;

std::unique_ptr<VideoFrames> VideoFrames::open(const std::filesystem::path& file, bool holdsEnds,
                                               double offset) {
  std::unique_ptr<media::VideoDecoder> decoder = media::VideoDecoder::open(file);
  if (!decoder) return nullptr;
  try {
    decoder->startThreaded(kFrameThreads);
  } catch (const MediaError& error) {
    const std::string text = error.code() != 0 ? error.what() : std::string();
    throw ExportError::cannotStart(text.empty() ? file.filename().string() : text);
  }
  std::unique_ptr<VideoFrames> frames(new VideoFrames());
  frames->end_ = decoder->end();
  frames->decoder_ = std::move(decoder);
  frames->offset_ = offset;
  frames->holdsEnds_ = holdsEnds;
  frames->readUpcoming();
  if (holdsEnds && frames->upcoming_) {
    // Both name the first picture; a new reference costs no copy.
    media::Frame first = media::makeFrame();
    if (av_frame_ref(first.get(), frames->upcoming_->frame.get()) == 0) {
      frames->current_ = media::DecodedFrame{std::move(first), frames->upcoming_->time};
    }
  }
  return frames;
}

void VideoFrames::readUpcoming() {
  upcoming_.reset();
  if (failure_ || !decoder_) return;
  try {
    upcoming_ = decoder_->next();
  } catch (const MediaError& error) {
    failure_ = error.what();
  }
}

std::optional<QImage> VideoFrames::frame(double t) {
  const double target = t - offset_;
  while (upcoming_ && upcoming_->time <= target) {
    current_ = std::move(upcoming_);
    currentImage_.reset();
    readUpcoming();
  }
  if (failure_) {
    throw ExportError::failed(failure_->empty() ? "a recorded video could not be read" : *failure_);
  }
  if (!holdsEnds_ && target >= end_) return std::nullopt;
  if (!current_) return std::nullopt;
  if (!currentImage_) {
    try {
      currentImage_ = decoder_->toImage(*current_->frame);
    } catch (const MediaError& error) {
      failure_ = error.what();
      throw ExportError::failed(*failure_);
    }
  }
  return currentImage_;
}

void VideoFrames::cancelReading() {
  upcoming_.reset();
  if (decoder_) decoder_->close();
}

}  // namespace brimlet
