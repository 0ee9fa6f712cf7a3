#include "media/audio_file_reader.h"

#include <algorithm>
#include <string>

#include "media/composition.h"
#include "media/media_error.h"
#include "media/media_input.h"
#include "media/media_log.h"

namespace brimlet::media {

namespace {

constexpr AVRational tickBase{1, static_cast<int>(audioTicksPerSecond)};
// Forward jumps up to this far are decoded through rather than sought.
constexpr std::int64_t longestSkip = 5 * audioTicksPerSecond;

}  // namespace

AudioFileReader::~AudioFileReader() = default;

std::unique_ptr<AudioFileReader> AudioFileReader::open(const std::filesystem::path& path) {
  quietMediaLog();
  std::unique_ptr<AudioFileReader> reader(new AudioFileReader());
  reader->fileName_ = path.filename().string();
  reader->format_ = openMediaInput(path);
  AVFormatContext* format = reader->format_.get();
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (index < 0) return nullptr;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (static_cast<int>(i) != index) format->streams[i]->discard = AVDISCARD_ALL;
  }
  reader->streamIndex_ = index;
  const AVStream* stream = format->streams[index];
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    reader->duration_ = av_rescale_q(stream->duration, stream->time_base, tickBase);
  } else if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
    reader->duration_ = av_rescale_q(format->duration, AVRational{1, AV_TIME_BASE}, tickBase);
  }
  reader->startDecoding();
  return reader;
}

void AudioFileReader::startDecoding() {
  const AVCodecParameters* parameters = format_->streams[streamIndex_]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (codec == nullptr) {
    throw MediaError(fileName_, "start decoding sound",
                     std::string("no decoder for ") + avcodec_get_name(parameters->codec_id));
  }
  codec_.reset(avcodec_alloc_context3(codec));
  if (!codec_) throw std::bad_alloc();
  checkAv(avcodec_parameters_to_context(codec_.get(), parameters), fileName_,
          "start decoding sound");
  codec_->pkt_timebase = format_->streams[streamIndex_]->time_base;
  checkAv(avcodec_open2(codec_.get(), codec, nullptr), fileName_, "start decoding sound");
  resampler_ =
      std::make_unique<Resampler>(codec_->ch_layout, codec_->sample_fmt, codec_->sample_rate);
}

bool AudioFileReader::decodeMore() {
  while (!drained_) {
    const int received = avcodec_receive_frame(codec_.get(), frame_.get());
    if (received == 0) {
      if (positionFromNextFrame_) {
        positionFromNextFrame_ = false;
        const AVStream* stream = format_->streams[streamIndex_];
        const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        if (frame_->pts != AV_NOPTS_VALUE) {
          position_ = av_rescale_q(frame_->pts - start, stream->time_base, tickBase);
        }
      }
      resampler_->convert(frame_.get(), pending_);
      av_frame_unref(frame_.get());
      return true;
    }
    if (received == AVERROR_EOF) {
      resampler_->convert(nullptr, pending_);
      drained_ = true;
      return true;
    }
    if (received != AVERROR(EAGAIN)) throw MediaError(fileName_, "decode sound", received);
    if (inputEnded_) {
      drained_ = true;
      return false;
    }
    const int read = av_read_frame(format_.get(), packet_.get());
    if (read == AVERROR_EOF) {
      inputEnded_ = true;
      checkAv(avcodec_send_packet(codec_.get(), nullptr), fileName_, "decode sound");
      continue;
    }
    checkAv(read, fileName_, "read sound");
    if (packet_->stream_index == streamIndex_) {
      const int sent = avcodec_send_packet(codec_.get(), packet_.get());
      av_packet_unref(packet_.get());
      // A broken packet is skipped, as players do; the rest still plays.
      if (sent < 0 && sent != AVERROR_INVALIDDATA)
        throw MediaError(fileName_, "decode sound", sent);
    } else {
      av_packet_unref(packet_.get());
    }
  }
  return false;
}

std::int64_t AudioFileReader::read(std::int64_t frames, std::vector<float>& out) {
  std::int64_t copied = 0;
  while (copied < frames) {
    const std::int64_t available =
        static_cast<std::int64_t>(pending_.size() / 2) - static_cast<std::int64_t>(pendingFrame_);
    if (available <= 0) {
      pending_.clear();
      pendingFrame_ = 0;
      if (!decodeMore()) break;
      continue;
    }
    const std::int64_t count = std::min(available, frames - copied);
    const auto first = pending_.begin() + static_cast<std::ptrdiff_t>(pendingFrame_ * 2);
    out.insert(out.end(), first, first + count * 2);
    pendingFrame_ += static_cast<std::size_t>(count);
    position_ += count;
    copied += count;
  }
  return copied;
}

void AudioFileReader::skipTo(std::int64_t target) {
  while (position_ < target) {
    const std::int64_t available =
        static_cast<std::int64_t>(pending_.size() / 2) - static_cast<std::int64_t>(pendingFrame_);
    if (available <= 0) {
      pending_.clear();
      pendingFrame_ = 0;
      if (!decodeMore()) return;
      continue;
    }
    const std::int64_t count = std::min(available, target - position_);
    pendingFrame_ += static_cast<std::size_t>(count);
    position_ += count;
  }
}

void AudioFileReader::seek(std::int64_t target) {
  target = std::max<std::int64_t>(target, 0);
  if (target >= position_ && target - position_ <= longestSkip) {
    skipTo(target);
    return;
  }
  const AVStream* stream = format_->streams[streamIndex_];
  const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  const std::int64_t timestamp = start + av_rescale_q(target, tickBase, stream->time_base);
  if (av_seek_frame(format_.get(), streamIndex_, timestamp, AVSEEK_FLAG_BACKWARD) < 0) {
    checkAv(av_seek_frame(format_.get(), streamIndex_, start, AVSEEK_FLAG_BACKWARD), fileName_,
            "seek sound");
  }
  avcodec_flush_buffers(codec_.get());
  resampler_ =
      std::make_unique<Resampler>(codec_->ch_layout, codec_->sample_fmt, codec_->sample_rate);
  pending_.clear();
  pendingFrame_ = 0;
  inputEnded_ = false;
  drained_ = false;
  position_ = 0;
  positionFromNextFrame_ = true;
  if (decodeMore()) skipTo(target);
}

AudioFileInfo loadAudioFileInfo(const std::filesystem::path& path) {
  const std::unique_ptr<AudioFileReader> reader = AudioFileReader::open(path);
  if (!reader) return {};
  return AudioFileInfo{true, reader->duration()};
}

}  // namespace brimlet::media
