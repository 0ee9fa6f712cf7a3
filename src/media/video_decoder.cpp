#include "media/video_decoder.h"

#include <limits>
#include <new>

#include "media/media_error.h"
#include "media/media_input.h"
#include "media/media_log.h"

namespace brimlet::media {

namespace {

// Exact for whole numbers of ticks: 256 / 15360 gives the same double as
// 1 / 60.0, so a frame stamped i / fps compares equal to a time asked as
// i / fps. Multiplying by av_q2d(timeBase) would not.
double seconds(std::int64_t ticks, AVRational timeBase) {
  return static_cast<double>(ticks * timeBase.num) / timeBase.den;
}

int swsColorspace(AVColorSpace space) {
  switch (space) {
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
      return SWS_CS_ITU601;
    case AVCOL_SPC_SMPTE240M:
      return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return SWS_CS_BT2020;
    case AVCOL_SPC_FCC:
      return SWS_CS_FCC;
    default:
      // Our own files are converted with BT.709 whether tagged or not.
      return SWS_CS_ITU709;
  }
}

void releaseBuffer(void* buffer) {
  AVBufferRef* reference = static_cast<AVBufferRef*>(buffer);
  av_buffer_unref(&reference);
}

}  // namespace

VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::open(const std::filesystem::path& path) {
  quietMediaLog();
  std::unique_ptr<VideoDecoder> decoder(new VideoDecoder());
  decoder->fileName_ = path.filename().string();
  decoder->format_ = openMediaInput(path);
  AVFormatContext* format = decoder->format_.get();
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) return nullptr;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (static_cast<int>(i) != index) format->streams[i]->discard = AVDISCARD_ALL;
  }
  AVStream* stream = format->streams[index];
  decoder->streamIndex_ = index;
  decoder->timeBase_ = stream->time_base;
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    decoder->end_ = seconds(start + stream->duration, stream->time_base);
  } else if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
    const std::int64_t start = format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time;
    decoder->end_ = seconds(start + format->duration, AVRational{1, AV_TIME_BASE});
  } else {
    decoder->end_ = std::numeric_limits<double>::infinity();
  }
  return decoder;
}

void VideoDecoder::start() {
  const AVCodecParameters* parameters = format_->streams[streamIndex_]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (codec == nullptr) {
    throw MediaError(fileName_, "start decoding",
                     std::string("no decoder for ") + avcodec_get_name(parameters->codec_id));
  }
  codec_.reset(avcodec_alloc_context3(codec));
  if (!codec_) throw std::bad_alloc();
  checkAv(avcodec_parameters_to_context(codec_.get(), parameters), fileName_, "start decoding");
  codec_->pkt_timebase = timeBase_;
  codec_->thread_count = 0;
  codec_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  checkAv(avcodec_open2(codec_.get(), codec, nullptr), fileName_, "start decoding");
}

int VideoDecoder::width() const { return format_->streams[streamIndex_]->codecpar->width; }

int VideoDecoder::height() const { return format_->streams[streamIndex_]->codecpar->height; }

std::optional<DecodedFrame> VideoDecoder::next() {
  if (closed_ || !codec_) return std::nullopt;
  Frame frame = makeFrame();
  while (true) {
    int result = avcodec_receive_frame(codec_.get(), frame.get());
    if (result == 0) {
      const std::int64_t pts = frame->best_effort_timestamp;
      if (pts == AV_NOPTS_VALUE) {
        av_frame_unref(frame.get());
        continue;
      }
      const double time = seconds(pts, timeBase_);
      return DecodedFrame{std::move(frame), time};
    }
    if (result == AVERROR_EOF || (result == AVERROR(EAGAIN) && sentEnd_)) return std::nullopt;
    if (result != AVERROR(EAGAIN)) throw MediaError(fileName_, "decode", result);

    result = av_read_frame(format_.get(), packet_.get());
    if (result == AVERROR_EOF) {
      checkAv(avcodec_send_packet(codec_.get(), nullptr), fileName_, "decode");
      sentEnd_ = true;
      continue;
    }
    checkAv(result, fileName_, "read");
    if (packet_->stream_index != streamIndex_) {
      av_packet_unref(packet_.get());
      continue;
    }
    result = avcodec_send_packet(codec_.get(), packet_.get());
    av_packet_unref(packet_.get());
    if (result < 0 && result != AVERROR_INVALIDDATA) throw MediaError(fileName_, "decode", result);
  }
}

QImage VideoDecoder::toImage(const AVFrame& frame) {
  const int width = frame.width;
  const int height = frame.height;
  const AVPixelFormat source = static_cast<AVPixelFormat>(frame.format);
  const int space = swsColorspace(frame.colorspace);
  const int fullRange = frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
  SwsContext* previous = scale_.release();
  SwsContext* cached =
      sws_getCachedContext(previous, width, height, source, width, height, AV_PIX_FMT_RGBA,
                           SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (cached == nullptr)
    throw MediaError(fileName_, "convert a frame", "no colour conversion for the frame");
  scale_.reset(cached);
  const int colour = space * 2 + fullRange;
  if (cached != previous || colour != scaleColour_) {
    sws_setColorspaceDetails(cached, sws_getCoefficients(space), fullRange,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    scaleColour_ = colour;
  }

  const int stride = FFALIGN(width * 4, 64);
  const std::size_t bytes = static_cast<std::size_t>(stride) * height;
  if (!pool_ || poolBytes_ != bytes) {
    pool_.reset(av_buffer_pool_init(bytes, nullptr));
    if (!pool_) throw std::bad_alloc();
    poolBytes_ = bytes;
  }
  AVBufferRef* buffer = av_buffer_pool_get(pool_.get());
  if (buffer == nullptr) throw std::bad_alloc();
  uint8_t* planes[4] = {buffer->data, nullptr, nullptr, nullptr};
  const int strides[4] = {stride, 0, 0, 0};
  sws_scale(cached, frame.data, frame.linesize, 0, height, planes, strides);
  return QImage(buffer->data, width, height, stride, QImage::Format_RGBA8888_Premultiplied,
                releaseBuffer, buffer);
}

void VideoDecoder::close() {
  closed_ = true;
  codec_.reset();
  format_.reset();
}

}  // namespace brimlet::media
