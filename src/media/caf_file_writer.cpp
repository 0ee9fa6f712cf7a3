#include "media/caf_file_writer.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <system_error>

#include "media/media_error.h"
#include "media/media_log.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace brimlet::media {

CafFileWriter::CafFileWriter(const std::filesystem::path& path, int sampleRate, int channels)
    : channels_(channels) {
  quietMediaLog();
  if (sampleRate <= 0 || channels <= 0) {
    throw MediaError("create " + path.filename().string(), "no sample rate or channels");
  }
  const std::string context = "create " + path.filename().string();
  AVFormatContext* raw = nullptr;
  checkAv(avformat_alloc_output_context2(&raw, nullptr, "caf", path.c_str()), context.c_str());
  format_.reset(raw);
  AVStream* stream = avformat_new_stream(raw, nullptr);
  if (stream == nullptr) throw std::bad_alloc();
  AVCodecParameters* parameters = stream->codecpar;
  parameters->codec_type = AVMEDIA_TYPE_AUDIO;
  parameters->codec_id = AV_CODEC_ID_PCM_S16LE;
  parameters->sample_rate = sampleRate;
  av_channel_layout_default(&parameters->ch_layout, channels);
  parameters->bits_per_coded_sample = 16;
  parameters->block_align = 2 * channels;
  parameters->bit_rate = static_cast<std::int64_t>(sampleRate) * channels * 16;
  stream->time_base = AVRational{1, sampleRate};
  checkAv(avio_open(&raw->pb, path.c_str(), AVIO_FLAG_WRITE), context.c_str());
  checkAv(avformat_write_header(raw, nullptr), context.c_str());
}

CafFileWriter::~CafFileWriter() = default;

void CafFileWriter::write(const std::int16_t* samples, std::int64_t frames) {
  if (finished_) throw MediaError("write sound", "the file is closed");
  if (frames <= 0) return;
  const std::int64_t bytes = frames * channels_ * 2;
  if (bytes > std::numeric_limits<int>::max()) throw MediaError("write sound", "buffer too long");
  checkAv(av_new_packet(packet_.get(), static_cast<int>(bytes)), "write sound");
  std::memcpy(packet_->data, samples, static_cast<std::size_t>(bytes));
  packet_->stream_index = 0;
  packet_->pts = position_;
  packet_->dts = position_;
  packet_->duration = frames;
  const int result = av_write_frame(format_.get(), packet_.get());
  av_packet_unref(packet_.get());
  checkAv(result, "write sound");
  position_ += frames;
}

void CafFileWriter::finish() {
  if (finished_) return;
  finished_ = true;
  checkAv(av_write_trailer(format_.get()), "finish the sound file");
  checkAv(avio_closep(&format_->pb), "close the sound file");
}

namespace {

std::uint64_t bigEndian(const unsigned char* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

bool trimUnfinishedCaf(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  unsigned char header[8];
  std::uint64_t bytesPerFrame = 0;
  std::optional<std::uint64_t> openDataStart;
  bool ok = std::fread(header, 1, 8, file) == 8 && std::memcmp(header, "caff", 4) == 0;
  std::uint64_t at = 8;
  while (ok && at + 12 <= size) {
    unsigned char chunk[12];
    if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0 ||
        std::fread(chunk, 1, 12, file) != 12) {
      break;
    }
    const auto chunkSize = static_cast<std::int64_t>(bigEndian(chunk + 4, 8));
    if (std::memcmp(chunk, "desc", 4) == 0) {
      unsigned char desc[32];
      if (std::fread(desc, 1, 32, file) != 32) break;
      bytesPerFrame = bigEndian(desc + 16, 4);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // An open size: the data runs to the end of the file, after the
      // chunk's edit count.
      if (chunkSize == -1) openDataStart = at + 12 + 4;
      break;
    }
    if (chunkSize < 0) break;
    at += 12 + static_cast<std::uint64_t>(chunkSize);
  }
  std::fclose(file);
  if (!ok) return false;
  if (!openDataStart || bytesPerFrame == 0 || size < *openDataStart) return true;
  const std::uint64_t extra = (size - *openDataStart) % bytesPerFrame;
  if (extra == 0) return true;
  std::filesystem::resize_file(path, size - extra, error);
  return !error;
}

}  // namespace brimlet::media
