#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/audio_file_output.h"
#include "media/audio_format_converter.h"
#include "model/json_coding.h"
#include "platform/audio/audio_buffer.h"

namespace brimlet {

// Writes one sound track of a take (system.caf or microphone.caf) on the
// recording clock: frame k of the file belongs to startHostTime() + k / rate.
// It drops a lead-in, opens the file with the format of the first buffer past
// it, fills gaps of more than 50 ms with silence, trims overlaps of more than
// 50 ms, converts buffers of another format to the file's, and fades the
// start in. One writer per track and take; confined to one thread (the audio
// recorder's queue). Nothing throws: the first failure is kept in error()
// and from then on every buffer is ignored.
class AudioFileWriter {
 public:
  struct Diagnostics {
    struct Span {
      double at = 0;      // seconds from the start of the file
      double length = 0;  // seconds
      bool operator==(const Span&) const = default;
      JsonValue toJson() const;
      static Span fromJson(const Decoder& decoder);
    };
    // Every span list keeps its first entries only.
    static constexpr std::size_t maximumSpans = 100;

    std::int64_t buffers = 0;
    std::int64_t frames = 0;
    std::int64_t zeroBuffers = 0;
    std::vector<Span> zeroRuns;
    std::vector<Span> filledGaps;
    std::int64_t formatChanges = 0;
    double discarded = 0;
    std::optional<std::string> format;

    bool operator==(const Diagnostics&) const = default;
    JsonValue toJson() const;
    static Diagnostics fromJson(const Decoder& decoder);
  };

  // discardLeading: seconds dropped from the time of the first buffer;
  // fadeIn: seconds of the linear ramp at the start of the file (0: none).
  AudioFileWriter(std::filesystem::path path, double discardLeading, double fadeIn,
                  AudioFileOpener opener = openCafOutput);
  ~AudioFileWriter();
  AudioFileWriter(const AudioFileWriter&) = delete;
  AudioFileWriter& operator=(const AudioFileWriter&) = delete;

  // Takes one buffer whose first frame lies at `time` (recording-clock
  // seconds; absent: the buffer's own presentation time). Buffers without a
  // format or frames are ignored and not counted.
  void append(const platform::AudioBuffer& buffer, std::optional<double> time = std::nullopt);
  // Closes the open zero run and the file; a failure to complete the file
  // becomes error() when none was kept. Nothing is written afterwards.
  void finish();

  const std::filesystem::path& path() const { return path_; }
  // Recording time of the file's first frame; absent until the file opens.
  std::optional<double> startHostTime() const { return startHostTime_; }
  std::exception_ptr error() const { return error_; }
  const Diagnostics& diagnostics() const { return diagnostics_; }
  // Frames in the file so far, inserted silence included.
  std::int64_t framesWritten() const { return framesWritten_; }

 private:
  void openFile(const platform::AudioFormat& format);
  void closeZeroRun();
  void fillGap(std::int64_t frames);
  void writeBuffer(const std::uint8_t* const* planes, std::int64_t frames, std::int64_t drop);
  // `buffer` in the file's format, through the converter of its format.
  std::int64_t convertToFileFormat(const platform::AudioBuffer& buffer,
                                   std::vector<const std::uint8_t*>& planes);
  void fail();

  std::filesystem::path path_;
  double discardLeading_ = 0;
  double fadeIn_ = 0;
  AudioFileOpener opener_;
  std::optional<double> startHostTime_;
  std::exception_ptr error_;
  Diagnostics diagnostics_;
  std::unique_ptr<AudioFileOutput> file_;
  std::optional<platform::AudioFormat> format_;
  std::optional<double> firstHostTime_;
  std::int64_t framesWritten_ = 0;
  std::optional<std::int64_t> zeroRunStart_;
  bool finished_ = false;
  // The file's format to 16-bit interleaved, and another format to the
  // file's (made at the first buffer of that format).
  std::unique_ptr<media::AudioFormatConverter> toFile_;
  std::unique_ptr<media::AudioFormatConverter> fromOther_;
  std::vector<std::int16_t> silence_;
};

}  // namespace brimlet
