#pragma once

#include <QImage>
#include <QTransform>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "media/ffmpeg_handles.h"
#include "media/frame_converter.h"

namespace brimlet::media {

// A decoded picture and its presentation time in seconds on the file's
// timeline (edit list and stream start applied, as FFmpeg's demuxer does).
struct DecodedFrame {
  Frame frame;
  double time = 0;
};

// Decodes the first video stream of a file front to back (H.264, HEVC and
// whatever else FFmpeg decodes), with seeks to keyframes. One thread at a
// time.
class VideoDecoder {
 public:
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Opens the file and finds its video stream. No value when the file has
  // none. Throws MediaError when the file cannot be opened or probed.
  static std::unique_ptr<VideoDecoder> open(const std::filesystem::path& path);

  // How decoding threads share the work; the pictures are the same either way.
  enum class Threading {
    // FFmpeg's choice: frame threads where the codec has them, each thread on
    // a picture of its own. A picture comes out only after as many more have
    // been started as there are threads.
    pipelined,
    // Slice threads: all threads on one picture, out as soon as it is done.
    // They speed up only pictures cut into slices (slicesPerPicture).
    slices,
  };

  // How many slices each picture is cut into, read from the first picture
  // before start(); none when the codec or the stream's form does not tell.
  // Throws MediaError.
  std::optional<int> slicesPerPicture();

  // Opens the decoder with `threads` decoding threads (0: as many as FFmpeg
  // chooses for the machine). Throws MediaError; its code is 0 when FFmpeg has
  // no decoder for the stream's codec.
  void start(int threads = 0, Threading threading = Threading::pipelined);

  // Starts the decoder with slice threads when the pictures are cut into
  // slices (as the recorder's are): one per usable core and slice, at most
  // 16. Each picture then comes out as soon as it is decoded, and only the
  // pictures it refers to are held. A stream of whole pictures gets
  // `frameThreads` frame threads, each of which holds a picture of its own.
  // Throws as start() does.
  void startThreaded(int frameThreads);

  // The end of the stream's time range (start + duration) in seconds;
  // infinity when the file does not say.
  double end() const { return end_; }
  int width() const;
  int height() const;
  // How the stream's pictures are to be turned for showing (the track's
  // display matrix: a rotation by quarter turns, mirrored first where the
  // matrix flips); the identity for a stream without one.
  const QTransform& displayTransform() const { return displayTransform_; }

  // The next picture in presentation order; no value at the end. Throws
  // MediaError when reading or decoding fails (a damaged packet is skipped,
  // as players do).
  std::optional<DecodedFrame> next();

  // The picture as premultiplied RGBA8888 (opaque), converted with the
  // frame's matrix and range (BT.709 when untagged). The image wraps a pooled
  // buffer of its own and may outlive the decoder. Throws MediaError.
  QImage toImage(const AVFrame& frame);

  // Moves reading to the keyframe at or before `t` seconds (the stream's
  // start when there is none), so that next() decodes forward from there.
  // Demuxers find that keyframe by its decoding time: a caller that needs the
  // picture at t decodes on and, should the first picture lie after t, seeks
  // earlier. Throws MediaError.
  void seek(double t);
  // Moves reading back to the stream's first packet. Throws MediaError.
  void rewind();
  // The time of the last keyframe at or before `t` that the demuxer's index
  // knows of; none when the index does not reach there (a fragmented file
  // not yet read that far).
  std::optional<double> keyframeAtOrBefore(double t) const;

  // Closes the file; next() then returns no value.
  void close();

 private:
  VideoDecoder() = default;
  std::int64_t streamStart() const;
  void seekToStart();

  // The file's name, for the errors.
  std::string fileName_;
  InputFormatContext format_;
  CodecContext codec_;
  Packet packet_ = makePacket();
  int streamIndex_ = -1;
  AVRational timeBase_{1, 1};
  double end_ = 0;
  QTransform displayTransform_;
  bool sentEnd_ = false;
  bool closed_ = false;
  FrameConverter converter_;
};

}  // namespace brimlet::media
