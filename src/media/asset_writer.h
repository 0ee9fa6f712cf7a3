#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "media/ffmpeg_handles.h"
#include "media/media_time.h"

class QImage;
struct AVFrame;
struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVPacket;

namespace brimlet::media {

enum class AssetFileType {
  mpeg4,           // .mp4, FFmpeg's mov muxer in MP4 mode
  quickTimeMovie,  // .mov
};

enum class VideoCodec { h264, hevc };

// What a video input encodes. H.264 is always High profile (libx264);
// HEVC is Main profile (libx265).
struct VideoInputSettings {
  VideoCodec codec = VideoCodec::h264;
  int width = 0;
  int height = 0;
  std::int64_t averageBitRate = 0;  // bits per second
  // The H.264 level times ten (40 for level 4.0); no value lets the encoder
  // choose the level from size, rate and bit rate.
  std::optional<int> h264Level;
  std::optional<int> expectedSourceFrameRate;
  // Tags the stream and its container with BT.709 primaries, transfer and
  // matrix; frames are converted with the BT.709 matrix either way.
  bool bt709ColorProperties = false;
  // false: no B-frames, so every frame leaves the encoder as it arrives.
  bool allowFrameReordering = true;
  // A live source: the encoder trades compression for speed and latency.
  bool expectsMediaDataInRealTime = false;
  // The timescale of the track in the file; no value lets the muxer choose.
  std::optional<std::int32_t> mediaTimeScale;
  // A keyframe at least this often, in seconds of presentation time, however
  // irregular the frames come; no value leaves it to the encoder.
  std::optional<double> maxKeyFrameIntervalDuration;
};

class AssetWriter;
class AssetWriterAudioInput;
struct AudioInputSettings;

// The video input of an AssetWriter; it lives as long as its writer.
// Frames are images of the input's size in one of QImage's 32-bit formats
// (RGBA8888, RGBX8888, ARGB32, RGB32, premultiplied or not; others are
// converted first). Alpha is dropped: a premultiplied frame shows as if laid
// over black. Frames are converted to 4:2:0 Y'CbCr, limited range, BT.709
// (makeEncoderFrame).
class AssetWriterVideoInput {
 public:
  ~AssetWriterVideoInput();
  AssetWriterVideoInput(const AssetWriterVideoInput&) = delete;
  AssetWriterVideoInput& operator=(const AssetWriterVideoInput&) = delete;

  const VideoInputSettings& settings() const { return settings_; }

  // The writer encodes synchronously inside append, so the input is ready
  // whenever the writer is writing and the input is not finished.
  bool isReadyForMoreMediaData() const;

  // Encodes one frame at `presentationTime` (on the session's timeline).
  // Times must rise. Returns false and sets the writer's status to failed
  // (with its error description) on any failure, including a frame of the
  // wrong size; once failed, every later append returns false.
  bool append(const QImage& frame, MediaTime presentationTime);
  // The same for a picture already converted by makeEncoderFrame
  // (media/encoder_frame.h), which append(QImage) calls itself, so that
  // callers may convert on several threads and append in order. The frame
  // must be YUV420P of the input's size; the encoder takes its own
  // reference to the pixels.
  bool append(const AVFrame& frame, MediaTime presentationTime);

  // No more frames will come: the encoder's delayed frames are written now.
  void markAsFinished();

 private:
  friend class AssetWriter;
  struct Encoder;
  AssetWriterVideoInput(AssetWriter& writer, VideoInputSettings settings);
  // Sends the frame (null: the end) and writes what the encoder gives back.
  bool encode(const AVFrame* frame);
  // The frame's time on the encoder's timeline, after the checks every
  // append makes; none (with the writer failed) when a check fails.
  std::optional<std::int64_t> checkedPts(int width, int height, MediaTime presentationTime);

  AssetWriter& writer_;
  VideoInputSettings settings_;
  std::unique_ptr<Encoder> encoder_;
  bool finished_ = false;
};

// Writes one media file through FFmpeg's muxer, the way a platform asset
// writer does: the caller adds its inputs, starts writing, starts the session
// at a source time, appends media, and finishes or cancels. Used from one
// thread at a time; nothing is thread-safe. Dropping a writer that has not
// finished closes the file as it is (no trailer), leaving it unfinished.
class AssetWriter {
 public:
  // Same numbers as the platform writer's status.
  enum class Status { unknown = 0, writing = 1, completed = 2, failed = 3, cancelled = 4 };

  ~AssetWriter();
  AssetWriter(const AssetWriter&) = delete;
  AssetWriter& operator=(const AssetWriter&) = delete;

  const std::filesystem::path& outputPath() const;
  Status status() const;
  // Set once the status is failed.
  std::optional<std::string> errorDescription() const;

  // Only before startWriting; the input belongs to the writer. Throws
  // MediaError when the encoder is missing or refuses the settings.
  AssetWriterVideoInput& addVideoInput(const VideoInputSettings& settings);
  // The AAC input fed with 48 kHz stereo float buffers (media/aac_audio_input.h):
  // an input of its own beside the video input, finished by finishWriting
  // like it. Same rules as addVideoInput.
  AssetWriterAudioInput& addAudioInput(const AudioInputSettings& settings);

  // Writes a movie fragment at least this often (in seconds of media), so
  // that a file cut short by a crash keeps what was written before. Only
  // before startWriting; off by default.
  void setMovieFragmentInterval(double seconds);

  // Creates the file (replacing one that is there) and writes its header.
  // Returns false and sets the status to failed on any failure.
  bool startWriting();
  // Source time `start` becomes time 0 of the file. Once, after startWriting.
  void startSession(MediaTime start);
  // The file's video ends at source time `end`: the last frame lasts until
  // then (at least one tick of its track). Before finishWriting (before or
  // after the inputs are marked finished); without it
  // the last frame lasts one frame at the expected rate, or as long as the
  // gap before it.
  void endSession(MediaTime end);

  // Marks every input finished, writes the index and closes the file.
  // Blocks until done. Returns true when the status is then completed.
  bool finishWriting();
  // Stops writing and removes the file, unless already completed or failed.
  void cancelWriting();

 private:
  friend class AssetWriterVideoInput;
  friend class AssetWriterAudioInput;
  struct Impl;
  // For the inputs: the muxer, the session's start, the shared muxing path
  // (Impl::encode with the encoder's own packet durations), and the failure
  // that turns the status to failed (returns false).
  AVFormatContext* muxer();
  bool encode(AVCodecContext* codec, AVStream* stream, AVPacket* packet, const AVFrame* frame);
  std::optional<MediaTime> sessionStart() const;
  bool fail(const std::string& description);
  // Session seconds up to which every unfinished video input has frames (0
  // before its first); none when no video input is open.
  std::optional<double> openVideoTime() const;
  AssetWriter(std::filesystem::path path, AssetFileType type);
  friend std::unique_ptr<AssetWriter> makeAssetWriter(const std::filesystem::path&, AssetFileType);

  std::unique_ptr<Impl> impl_;
};

// A new writer for the file and type, not yet started and without inputs.
// It neither checks for nor removes a file at the path. Throws MediaError
// when FFmpeg has no muxer for the type.
std::unique_ptr<AssetWriter> makeAssetWriter(const std::filesystem::path& path, AssetFileType type);

}  // namespace brimlet::media
