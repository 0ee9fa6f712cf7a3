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

// The decoder's planes of `frame`, shared, when the compositor can take them as they are.
std::optional<engine::YuvImage> planesOf(const AVFrame& frame) {
  engine::YuvImage picture;
  switch (frame.format) {
    case AV_PIX_FMT_YUV420P:
      picture.fullRange = frame.color_range == AVCOL_RANGE_JPEG;
      break;
    case AV_PIX_FMT_YUVJ420P:
      picture.fullRange = true;
      break;
    default:
      return std::nullopt;
  }
  switch (frame.colorspace) {
    case AVCOL_SPC_BT709:
    case AVCOL_SPC_UNSPECIFIED:
      // Our own files are BT.709 whether tagged or not.
      picture.matrix = engine::YuvImage::Matrix::bt709;
      break;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
      picture.matrix = engine::YuvImage::Matrix::bt601;
      break;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      picture.matrix = engine::YuvImage::Matrix::bt2020;
      break;
    default:
      return std::nullopt;
  }
  if (frame.buf[0] == nullptr || frame.width <= 0 || frame.height <= 0) return std::nullopt;
  std::shared_ptr<AVFrame> shared(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  if (!shared || av_frame_ref(shared.get(), &frame) != 0) return std::nullopt;
  picture.width = shared->width;
  picture.height = shared->height;
  for (int plane = 0; plane < 3; ++plane) {
    picture.planes[plane] = shared->data[plane];
    picture.strides[plane] = shared->linesize[plane];
    if (picture.planes[plane] == nullptr || picture.strides[plane] <= 0) return std::nullopt;
  }
  picture.owner = std::move(shared);
  return picture;
}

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

const media::DecodedFrame* VideoFrames::advanceTo(double t) {
  const double target = t - offset_;
  while (upcoming_ && upcoming_->time <= target) {
    current_ = std::move(upcoming_);
    currentImage_.reset();
    currentPicture_.reset();
    readUpcoming();
  }
  if (failure_) {
    throw ExportError::failed(failure_->empty() ? "a recorded video could not be read" : *failure_);
  }
  if (!holdsEnds_ && target >= end_) return nullptr;
  return current_ ? &*current_ : nullptr;
}

std::optional<QImage> VideoFrames::frame(double t) {
  const media::DecodedFrame* current = advanceTo(t);
  if (current == nullptr) return std::nullopt;
  if (!currentImage_) {
    try {
      currentImage_ = decoder_->toImage(*current->frame);
    } catch (const MediaError& error) {
      failure_ = error.what();
      throw ExportError::failed(*failure_);
    }
  }
  return currentImage_;
}

std::optional<ScreenPicture> VideoFrames::picture(double t) {
  const media::DecodedFrame* current = advanceTo(t);
  if (current == nullptr) return std::nullopt;
  if (!currentPicture_) {
    if (std::optional<engine::YuvImage> planes = planesOf(*current->frame)) {
      currentPicture_ = std::move(*planes);
    } else if (std::optional<QImage> image = frame(t)) {
      currentPicture_ = engine::Image::fromQImage(*image);
    }
  }
  return currentPicture_;
}

void VideoFrames::cancelReading() {
  upcoming_.reset();
  if (decoder_) decoder_->close();
}

}  // namespace brimlet
