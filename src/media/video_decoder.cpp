#include "media/video_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

extern "C" {
#include <libavutil/display.h>
}

#include "base/cpu_count.h"
#include "media/h264_slices.h"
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

// The last tick at or before `t` seconds, kept far from overflow.
std::int64_t ticksAt(double t, AVRational timeBase) {
  constexpr double limit = 1e15;
  return static_cast<std::int64_t>(
      std::clamp(std::floor(t * timeBase.den / timeBase.num), -limit, limit));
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
  if (const std::uint8_t* side =
          av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr)) {
    std::int32_t matrix[9];
    std::memcpy(matrix, side, sizeof matrix);
    const double counterclockwise = av_display_rotation_get(matrix);
    if (std::isfinite(counterclockwise)) {
      const bool mirrored = static_cast<std::int64_t>(matrix[0]) * matrix[4] -
                                static_cast<std::int64_t>(matrix[1]) * matrix[3] <
                            0;
      QTransform transform;
      transform.rotate(-std::round(counterclockwise / 90) * 90);
      if (mirrored) transform.scale(-1, 1);
      decoder->displayTransform_ = transform;
    }
  }
  return decoder;
}

std::optional<int> VideoDecoder::slicesPerPicture() {
  const AVCodecParameters* parameters = format_->streams[streamIndex_]->codecpar;
  if (parameters->codec_id != AV_CODEC_ID_H264 || parameters->extradata == nullptr) {
    return std::nullopt;
  }
  std::optional<int> slices;
  while (true) {
    const int result = av_read_frame(format_.get(), packet_.get());
    if (result == AVERROR_EOF) break;
    checkAv(result, fileName_, "read");
    const bool ours = packet_->stream_index == streamIndex_;
    if (ours) {
      slices = h264SliceCount(
          {parameters->extradata, static_cast<std::size_t>(parameters->extradata_size)},
          {packet_->data, static_cast<std::size_t>(packet_->size)});
    }
    av_packet_unref(packet_.get());
    if (ours) break;
  }
  seekToStart();
  return slices;
}

void VideoDecoder::start(int threads, Threading threading) {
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
  codec_->thread_count = threads;
  codec_->thread_type =
      threading == Threading::slices ? FF_THREAD_SLICE : FF_THREAD_FRAME | FF_THREAD_SLICE;
  checkAv(avcodec_open2(codec_.get(), codec, nullptr), fileName_, "start decoding");
}

void VideoDecoder::startThreaded(int frameThreads) {
  constexpr int kMostSliceThreads = 16;
  // More slice threads than slices would idle.
  const int sliceThreads =
      std::min({usableCpuCount(), kMostSliceThreads, slicesPerPicture().value_or(1)});
  if (sliceThreads > 1) {
    start(sliceThreads, Threading::slices);
  } else {
    start(frameThreads);
  }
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

QImage VideoDecoder::toImage(const AVFrame& frame) { return converter_.toImage(frame); }

void VideoDecoder::seek(double t) {
  if (closed_ || !codec_) return;
  const std::int64_t first = streamStart();
  const std::int64_t target = std::isfinite(t) ? std::max(first, ticksAt(t, timeBase_)) : first;
  // A target before every keyframe, or a demuxer that cannot seek there,
  // goes back to the stream's beginning.
  if (av_seek_frame(format_.get(), streamIndex_, target, AVSEEK_FLAG_BACKWARD) < 0) {
    seekToStart();
  }
  avcodec_flush_buffers(codec_.get());
  sentEnd_ = false;
}

void VideoDecoder::rewind() {
  if (closed_ || !codec_) return;
  seekToStart();
  avcodec_flush_buffers(codec_.get());
  sentEnd_ = false;
}

std::int64_t VideoDecoder::streamStart() const {
  const AVStream* stream = format_->streams[streamIndex_];
  return stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
}

void VideoDecoder::seekToStart() {
  const std::int64_t first = streamStart();
  checkAv(avformat_seek_file(format_.get(), streamIndex_, std::numeric_limits<std::int64_t>::min(),
                             first, first, 0),
          fileName_, "seek");
}

std::optional<double> VideoDecoder::keyframeAtOrBefore(double t) const {
  if (!std::isfinite(t)) return std::nullopt;
  AVStream* stream = format_->streams[streamIndex_];
  const AVIndexEntry* entry =
      avformat_index_get_entry_from_timestamp(stream, ticksAt(t, timeBase_), AVSEEK_FLAG_BACKWARD);
  if (entry == nullptr || !(entry->flags & AVINDEX_KEYFRAME)) return std::nullopt;
  return seconds(entry->timestamp, timeBase_);
}

void VideoDecoder::close() {
  closed_ = true;
  codec_.reset();
  format_.reset();
}

}  // namespace brimlet::media
