#include "media/asset_writer.h"

#include <QImage>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/cpu_count.h"
#include "media/aac_audio_input.h"
#include "media/encoder_frame.h"
#include "media/ffmpeg_handles.h"
#include "media/live_encoder_threads.h"
#include "media/media_error.h"
#include "media/media_log.h"

extern "C" {
#include <libavutil/opt.h>
}

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "QImage's 32-bit formats are mapped for x86_64");

namespace brimlet::media {

struct AssetWriterVideoInput::Encoder {
  AVStream* stream = nullptr;
  CodecContext codec;
  Packet packet = makePacket();
  std::optional<std::int64_t> lastPts;
  std::optional<std::int64_t> lastForcedKeyPts;
  // The newest packet is written only when its successor (or the end of the
  // session) says how long it lasts.
  Packet held = makePacket();
  Packet spare = makePacket();
  // Given to every packet, so that the muxer knows how long the last frame
  // lasts: one frame at the expected rate, else the last gap between frames.
  std::int64_t frameDuration = 1;
};

struct AssetWriter::Impl {
  std::filesystem::path path;
  OutputFormatContext format;
  std::vector<std::unique_ptr<AssetWriterVideoInput>> videoInputs;
  std::vector<std::unique_ptr<AssetWriterAudioInput>> audioInputs;
  Status status = Status::unknown;
  std::optional<std::string> error;
  std::optional<MediaTime> sessionStart;
  std::optional<MediaTime> sessionEnd;
  std::optional<double> fragmentInterval;
  bool fileCreated = false;

  bool fail(const std::string& description) {
    if (status == Status::writing || status == Status::unknown) {
      status = Status::failed;
      error = description;
    }
    return false;
  }

  // The muxing path of every input: sends `frame` (null: the end) to the
  // encoder and writes the packets it gives back, interleaved with the other
  // inputs' by the muxer. A `duration` replaces the encoder's packet
  // durations (in the encoder's time base). With `held`, the newest packet
  // waits there and each one is written when the next arrives.
  bool encode(AVCodecContext* codec, AVStream* stream, AVPacket* packet, const AVFrame* frame,
              std::optional<std::int64_t> duration, AVPacket* held = nullptr,
              AVPacket* spare = nullptr) {
    int result = avcodec_send_frame(codec, frame);
    if (result < 0) return fail(averrorText(result));
    while (true) {
      result = avcodec_receive_packet(codec, packet);
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
      if (result < 0) return fail(averrorText(result));
      if (duration) packet->duration = *duration;
      packet->stream_index = stream->index;
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      AVPacket* ready = packet;
      if (held != nullptr) {
        if (held->data == nullptr) {
          av_packet_move_ref(held, packet);
          continue;
        }
        av_packet_move_ref(spare, held);
        av_packet_move_ref(held, packet);
        if (held->dts > spare->dts) spare->duration = held->dts - spare->dts;
        ready = spare;
      }
      result = av_interleaved_write_frame(format.get(), ready);
      if (result < 0) return fail(averrorText(result));
    }
  }

  // Writes the packet `held` kept back, lasting until the session's end
  // when one was given.
  bool writeHeld(AVStream* stream, AVPacket* held) {
    if (held->data == nullptr) return true;
    if (sessionEnd && sessionStart) {
      const std::int64_t end =
          av_rescale_q(sessionEnd->value, AVRational{1, sessionEnd->timescale}, stream->time_base) -
          av_rescale_q(sessionStart->value, AVRational{1, sessionStart->timescale},
                       stream->time_base);
      held->duration = std::max<std::int64_t>(1, end - held->pts);
    }
    const int result = av_interleaved_write_frame(format.get(), held);
    if (result < 0) return fail(averrorText(result));
    return true;
  }
};

AssetWriterVideoInput::AssetWriterVideoInput(AssetWriter& writer, VideoInputSettings settings)
    : writer_(writer), settings_(std::move(settings)), encoder_(std::make_unique<Encoder>()) {}

AssetWriterVideoInput::~AssetWriterVideoInput() = default;

bool AssetWriterVideoInput::isReadyForMoreMediaData() const {
  return writer_.status() == AssetWriter::Status::writing && !finished_;
}

std::optional<std::int64_t> AssetWriterVideoInput::checkedPts(int width, int height,
                                                              MediaTime presentationTime) {
  AssetWriter::Impl& writer = *writer_.impl_;
  if (writer.status != AssetWriter::Status::writing) return std::nullopt;
  if (finished_) {
    writer.fail("frame appended after the input was finished");
    return std::nullopt;
  }
  if (!writer.sessionStart) {
    writer.fail("frame appended before the session started");
    return std::nullopt;
  }
  if (width != settings_.width || height != settings_.height) {
    writer.fail("frame is " + std::to_string(width) + "x" + std::to_string(height) + ", not " +
                std::to_string(settings_.width) + "x" + std::to_string(settings_.height));
    return std::nullopt;
  }
  Encoder& encoder = *encoder_;
  const AVRational timeBase = encoder.codec->time_base;
  const std::int64_t pts =
      av_rescale_q(presentationTime.value, AVRational{1, presentationTime.timescale}, timeBase) -
      av_rescale_q(writer.sessionStart->value, AVRational{1, writer.sessionStart->timescale},
                   timeBase);
  if (encoder.lastPts && pts <= *encoder.lastPts) {
    writer.fail("frame times do not rise");
    return std::nullopt;
  }
  return pts;
}

bool AssetWriterVideoInput::append(const QImage& image, MediaTime presentationTime) {
  if (!checkedPts(image.width(), image.height(), presentationTime)) return false;
  Frame frame;
  try {
    frame = makeEncoderFrame(image);
  } catch (const MediaError& error) {
    return writer_.impl_->fail(error.what());
  }
  return append(*frame, presentationTime);
}

bool AssetWriterVideoInput::append(const AVFrame& picture, MediaTime presentationTime) {
  AssetWriter::Impl& writer = *writer_.impl_;
  const std::optional<std::int64_t> pts =
      checkedPts(picture.width, picture.height, presentationTime);
  if (!pts) return false;
  if (picture.format != AV_PIX_FMT_YUV420P) return writer.fail("frame is not YUV420P");
  Encoder& encoder = *encoder_;
  Frame frame = makeFrame();
  const int referenced = av_frame_ref(frame.get(), &picture);
  if (referenced < 0) return writer.fail(averrorText(referenced));
  frame->pts = *pts;
  frame->color_range = AVCOL_RANGE_MPEG;
  frame->pict_type = AV_PICTURE_TYPE_NONE;
  if (settings_.maxKeyFrameIntervalDuration) {
    const auto interval = static_cast<std::int64_t>(*settings_.maxKeyFrameIntervalDuration /
                                                    av_q2d(encoder.codec->time_base));
    // Forced one frame early, so that the frame after this one (at the
    // expected rate) cannot lie beyond the interval.
    if (!encoder.lastForcedKeyPts ||
        *pts - *encoder.lastForcedKeyPts + encoder.frameDuration > interval) {
      frame->pict_type = AV_PICTURE_TYPE_I;
      encoder.lastForcedKeyPts = *pts;
    }
  }
  if (!settings_.expectedSourceFrameRate && encoder.lastPts) {
    encoder.frameDuration = *pts - *encoder.lastPts;
  }
  encoder.lastPts = *pts;
  return encode(frame.get());
}

bool AssetWriterVideoInput::encode(const AVFrame* frame) {
  Encoder& encoder = *encoder_;
  return writer_.impl_->encode(encoder.codec.get(), encoder.stream, encoder.packet.get(), frame,
                               encoder.frameDuration, encoder.held.get(), encoder.spare.get());
}

void AssetWriterVideoInput::markAsFinished() {
  if (finished_) return;
  finished_ = true;
  if (writer_.status() == AssetWriter::Status::writing) encode(nullptr);
}

AssetWriter::AssetWriter(std::filesystem::path path, AssetFileType type)
    : impl_(std::make_unique<Impl>()) {
  quietMediaLog();
  impl_->path = std::move(path);
  AVFormatContext* context = nullptr;
  const char* name = type == AssetFileType::mpeg4 ? "mp4" : "mov";
  checkAv(avformat_alloc_output_context2(&context, nullptr, name, impl_->path.c_str()),
          "make a writer");
  impl_->format.reset(context);
}

AssetWriter::~AssetWriter() = default;

const std::filesystem::path& AssetWriter::outputPath() const { return impl_->path; }

AssetWriter::Status AssetWriter::status() const { return impl_->status; }

std::optional<std::string> AssetWriter::errorDescription() const { return impl_->error; }

AssetWriterVideoInput& AssetWriter::addVideoInput(const VideoInputSettings& settings) {
  if (impl_->status != Status::unknown) {
    throw MediaError("add a video input", "the writer has already started");
  }
  if (settings.width <= 0 || settings.height <= 0 || settings.width % 2 || settings.height % 2) {
    throw MediaError("add a video input", "the frame size must be even and positive");
  }
  const char* encoderName = settings.codec == VideoCodec::h264 ? "libx264" : "libx265";
  const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
  if (codec == nullptr) {
    throw MediaError("add a video input", std::string("no encoder ") + encoderName);
  }

  std::unique_ptr<AssetWriterVideoInput> input(new AssetWriterVideoInput(*this, settings));
  AssetWriterVideoInput::Encoder& encoder = *input->encoder_;
  encoder.codec.reset(avcodec_alloc_context3(codec));
  if (!encoder.codec) throw std::bad_alloc();
  AVCodecContext* context = encoder.codec.get();
  context->width = settings.width;
  context->height = settings.height;
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->sample_aspect_ratio = AVRational{1, 1};
  context->bit_rate = settings.averageBitRate;
  const int frameRate = settings.expectedSourceFrameRate.value_or(0);
  if (frameRate > 0) context->framerate = AVRational{frameRate, 1};
  const int timeScale =
      settings.mediaTimeScale ? *settings.mediaTimeScale : (frameRate > 0 ? frameRate : 90000);
  context->time_base = AVRational{1, timeScale};
  if (frameRate > 0)
    encoder.frameDuration = av_rescale_q(1, AVRational{1, frameRate}, context->time_base);
  context->color_range = AVCOL_RANGE_MPEG;
  if (settings.bt709ColorProperties) {
    context->color_primaries = AVCOL_PRI_BT709;
    context->color_trc = AVCOL_TRC_BT709;
    context->colorspace = AVCOL_SPC_BT709;
  }
  if (!settings.allowFrameReordering) context->max_b_frames = 0;
  if (settings.maxKeyFrameIntervalDuration && frameRate > 0) {
    context->gop_size =
        std::max(1, static_cast<int>(*settings.maxKeyFrameIntervalDuration * frameRate));
  }
  if (impl_->format->oformat->flags & AVFMT_GLOBALHEADER) {
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }

  AVDictionary* rawOptions = nullptr;
  // A live source cannot wait for the encoder. An export can, but at its
  // generous average bit rate the slower presets gain little picture for
  // their time.
  av_dict_set(&rawOptions, "preset", settings.expectsMediaDataInRealTime ? "superfast" : "veryfast",
              0);
  if (settings.expectsMediaDataInRealTime) {
    av_dict_set(&rawOptions, "tune", "zerolatency", 0);
    context->thread_count = liveEncoderThreads(usableCpuCount(), settings.width, settings.height);
  }
  if (settings.codec == VideoCodec::h264) {
    av_dict_set(&rawOptions, "profile", "high", 0);
    context->level = settings.h264Level.value_or(FF_LEVEL_UNKNOWN);
  } else {
    av_dict_set(&rawOptions, "profile", "main", 0);
    // libx265 prints its settings to stderr unless told otherwise.
    av_dict_set(&rawOptions, "x265-params", "log-level=error", 0);
  }
  const int opened = avcodec_open2(context, codec, &rawOptions);
  av_dict_free(&rawOptions);
  checkAv(opened, "open the video encoder");

  encoder.stream = avformat_new_stream(impl_->format.get(), nullptr);
  if (encoder.stream == nullptr) throw std::bad_alloc();
  encoder.stream->time_base = context->time_base;
  encoder.stream->avg_frame_rate = context->framerate;
  checkAv(avcodec_parameters_from_context(encoder.stream->codecpar, context),
          "describe the video stream");
  // The platform players open HEVC only under this tag (FFmpeg's default is
  // hev1), and recordings must open in every build of the system.
  if (settings.codec == VideoCodec::hevc) {
    encoder.stream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
  }
  if (settings.mediaTimeScale) {
    av_opt_set_int(impl_->format->priv_data, "video_track_timescale", *settings.mediaTimeScale, 0);
  }
  impl_->videoInputs.push_back(std::move(input));
  return *impl_->videoInputs.back();
}

AssetWriterAudioInput& AssetWriter::addAudioInput(const AudioInputSettings& settings) {
  if (impl_->status != Status::unknown) {
    throw MediaError("add an audio input", "the writer has already started");
  }
  std::unique_ptr<AssetWriterAudioInput> input(new AssetWriterAudioInput(*this, settings));
  impl_->audioInputs.push_back(std::move(input));
  return *impl_->audioInputs.back();
}

AVFormatContext* AssetWriter::muxer() { return impl_->format.get(); }

std::optional<MediaTime> AssetWriter::sessionStart() const { return impl_->sessionStart; }

bool AssetWriter::fail(const std::string& description) { return impl_->fail(description); }

bool AssetWriter::encode(AVCodecContext* codec, AVStream* stream, AVPacket* packet,
                         const AVFrame* frame) {
  return impl_->encode(codec, stream, packet, frame, std::nullopt);
}

std::optional<double> AssetWriter::openVideoTime() const {
  std::optional<double> earliest;
  for (const auto& input : impl_->videoInputs) {
    if (input->finished_) continue;
    const AssetWriterVideoInput::Encoder& encoder = *input->encoder_;
    const double time =
        encoder.lastPts ? static_cast<double>(*encoder.lastPts) * av_q2d(encoder.codec->time_base)
                        : 0.0;
    earliest = earliest ? std::min(*earliest, time) : time;
  }
  return earliest;
}

void AssetWriter::setMovieFragmentInterval(double seconds) { impl_->fragmentInterval = seconds; }

bool AssetWriter::startWriting() {
  Impl& impl = *impl_;
  if (impl.status != Status::unknown) return false;
  if (impl.videoInputs.empty() && impl.audioInputs.empty()) {
    return impl.fail("the writer has no inputs");
  }
  AVFormatContext* format = impl.format.get();
  int result = avio_open(&format->pb, impl.path.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) return impl.fail(averrorText(result));
  impl.fileCreated = true;
  AVDictionary* rawOptions = nullptr;
  if (impl.fragmentInterval) {
    av_dict_set(&rawOptions, "movflags", "+empty_moov+default_base_moof", 0);
    av_dict_set_int(&rawOptions, "frag_duration",
                    static_cast<std::int64_t>(*impl.fragmentInterval * 1e6), 0);
    // Each fragment reaches the file as soon as it is made, not when the
    // I/O buffer happens to fill.
    format->flush_packets = 1;
  }
  result = avformat_write_header(format, &rawOptions);
  av_dict_free(&rawOptions);
  if (result < 0) return impl.fail(averrorText(result));
  impl.status = Status::writing;
  return true;
}

void AssetWriter::startSession(MediaTime start) {
  if (impl_->status == Status::writing && !impl_->sessionStart) impl_->sessionStart = start;
}

void AssetWriter::endSession(MediaTime end) {
  if (impl_->status == Status::writing && impl_->sessionStart) impl_->sessionEnd = end;
}

bool AssetWriter::finishWriting() {
  Impl& impl = *impl_;
  if (impl.status == Status::completed) return true;
  if (impl.status != Status::writing) return false;
  for (auto& input : impl.videoInputs) input->markAsFinished();
  for (auto& input : impl.audioInputs) input->markAsFinished();
  // The last frame of each video input waited for the session's end.
  for (auto& input : impl.videoInputs) {
    if (impl.status != Status::writing) break;
    impl.writeHeld(input->encoder_->stream, input->encoder_->held.get());
  }
  if (impl.status != Status::writing) return false;
  int result = av_write_trailer(impl.format.get());
  if (result < 0) return impl.fail(averrorText(result));
  result = avio_closep(&impl.format->pb);
  if (result < 0) return impl.fail(averrorText(result));
  impl.status = Status::completed;
  return true;
}

void AssetWriter::cancelWriting() {
  Impl& impl = *impl_;
  if (impl.status == Status::completed || impl.status == Status::failed) return;
  if (impl.format->pb != nullptr) avio_closep(&impl.format->pb);
  if (impl.fileCreated) {
    std::error_code ignored;
    std::filesystem::remove(impl.path, ignored);
  }
  impl.status = Status::cancelled;
}

std::unique_ptr<AssetWriter> makeAssetWriter(const std::filesystem::path& path,
                                             AssetFileType type) {
  return std::unique_ptr<AssetWriter>(new AssetWriter(path, type));
}

}  // namespace brimlet::media
