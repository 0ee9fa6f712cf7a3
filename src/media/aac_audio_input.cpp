#include "media/aac_audio_input.h"

#include <algorithm>
#include <new>
#include <string>

#include "media/composition.h"
#include "media/ffmpeg_handles.h"
#include "media/media_error.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace brimlet::media {

struct AssetWriterAudioInput::Encoder {
  AVStream* stream = nullptr;
  CodecContext codec;
  Packet packet = makePacket();
  Frame frame = makeFrame();
  // Samples not yet encoded, one vector per channel.
  std::vector<float> left;
  std::vector<float> right;
  // Session time, in ticks, of the next sample to be queued.
  std::int64_t nextTime = 0;
  // Session time of left[0].
  std::int64_t pendingTime = 0;
  bool started = false;
};

AssetWriterAudioInput::AssetWriterAudioInput(AssetWriter& writer,
                                             const AudioInputSettings& settings)
    : writer_(writer), settings_(settings), encoder_(std::make_unique<Encoder>()) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (codec == nullptr) throw MediaError("add an audio input", "no AAC encoder");
  Encoder& encoder = *encoder_;
  encoder.codec.reset(avcodec_alloc_context3(codec));
  if (!encoder.codec) throw std::bad_alloc();
  AVCodecContext* context = encoder.codec.get();
  context->sample_fmt = AV_SAMPLE_FMT_FLTP;
  context->sample_rate = static_cast<int>(audioTicksPerSecond);
  const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  checkAv(av_channel_layout_copy(&context->ch_layout, &stereo), "open the audio encoder");
  context->bit_rate = settings.bitRate;
  context->profile = FF_PROFILE_AAC_LOW;
  context->time_base = AVRational{1, static_cast<int>(audioTicksPerSecond)};
  AVFormatContext* muxer = writer.muxer();
  if (muxer->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  checkAv(avcodec_open2(context, codec, nullptr), "open the audio encoder");

  encoder.stream = avformat_new_stream(muxer, nullptr);
  if (encoder.stream == nullptr) throw std::bad_alloc();
  encoder.stream->time_base = context->time_base;
  checkAv(avcodec_parameters_from_context(encoder.stream->codecpar, context),
          "describe the audio stream");
}

AssetWriterAudioInput::~AssetWriterAudioInput() = default;

bool AssetWriterAudioInput::isReadyForMoreMediaData() const {
  if (writer_.status() != AssetWriter::Status::writing || finished_) return false;
  const std::optional<double> videoTime = writer_.openVideoTime();
  return !videoTime || secondsFromTicks(encoder_->nextTime) <= *videoTime + interleaveWindow;
}

bool AssetWriterAudioInput::prepare() {
  if (writer_.status() != AssetWriter::Status::writing) return false;
  if (finished_) return writer_.fail("sound appended after the input was finished");
  if (!writer_.sessionStart()) return writer_.fail("sound appended before the session started");
  return true;
}

bool AssetWriterAudioInput::append(const AudioSampleBuffer& buffer) {
  if (!prepare()) return false;
  Encoder& encoder = *encoder_;
  const MediaTime session = *writer_.sessionStart();
  const std::int64_t time =
      buffer.presentationTime - av_rescale(session.value, audioTicksPerSecond, session.timescale);
  if (!encoder.started) {
    encoder.started = true;
    encoder.nextTime = std::max<std::int64_t>(time, 0);
    encoder.pendingTime = encoder.nextTime;
  }
  if (time > encoder.nextTime) {
    const auto gap = static_cast<std::size_t>(time - encoder.nextTime);
    encoder.left.insert(encoder.left.end(), gap, 0.0f);
    encoder.right.insert(encoder.right.end(), gap, 0.0f);
    encoder.nextTime = time;
  }
  const std::int64_t frames = buffer.frameCount();
  for (std::int64_t i = 0; i < frames; ++i) {
    encoder.left.push_back(buffer.samples[static_cast<std::size_t>(i) * 2]);
    encoder.right.push_back(buffer.samples[static_cast<std::size_t>(i) * 2 + 1]);
  }
  encoder.nextTime += frames;
  return encodePending(false);
}

bool AssetWriterAudioInput::encodePending(bool flush) {
  Encoder& encoder = *encoder_;
  const auto frameSize = static_cast<std::size_t>(encoder.codec->frame_size);
  std::size_t first = 0;
  try {
    while (encoder.left.size() - first >= frameSize || (flush && encoder.left.size() > first)) {
      const std::size_t count = std::min(frameSize, encoder.left.size() - first);
      AVFrame* frame = encoder.frame.get();
      av_frame_unref(frame);
      frame->format = AV_SAMPLE_FMT_FLTP;
      frame->sample_rate = encoder.codec->sample_rate;
      frame->nb_samples = static_cast<int>(count);
      checkAv(av_channel_layout_copy(&frame->ch_layout, &encoder.codec->ch_layout),
              "allocate sound");
      checkAv(av_frame_get_buffer(frame, 0), "allocate sound");
      std::copy_n(encoder.left.begin() + static_cast<std::ptrdiff_t>(first), count,
                  reinterpret_cast<float*>(frame->data[0]));
      std::copy_n(encoder.right.begin() + static_cast<std::ptrdiff_t>(first), count,
                  reinterpret_cast<float*>(frame->data[1]));
      frame->pts = encoder.pendingTime;
      encoder.pendingTime += static_cast<std::int64_t>(count);
      first += count;
      if (!send(frame)) return false;
    }
  } catch (const MediaError& error) {
    return writer_.fail(error.what());
  }
  encoder.left.erase(encoder.left.begin(),
                     encoder.left.begin() + static_cast<std::ptrdiff_t>(first));
  encoder.right.erase(encoder.right.begin(),
                      encoder.right.begin() + static_cast<std::ptrdiff_t>(first));
  if (flush) return send(nullptr);
  return true;
}

bool AssetWriterAudioInput::send(const AVFrame* frame) {
  Encoder& encoder = *encoder_;
  return writer_.encode(encoder.codec.get(), encoder.stream, encoder.packet.get(), frame);
}

void AssetWriterAudioInput::markAsFinished() {
  if (finished_) return;
  finished_ = true;
  if (writer_.status() == AssetWriter::Status::writing && encoder_->started) encodePending(true);
}

}  // namespace brimlet::media
