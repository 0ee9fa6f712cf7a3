#pragma once

#include <QImage>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "media/video_decoder.h"
#include "render/screen_picture.h"

namespace brimlet {

// Reads one recorded video (recording.mov or webcam.mov) strictly front to
// back and answers, for non-decreasing times, which picture is on screen.
// At most two decoded pictures are held: the one on screen and the one read
// ahead. Used by one task at a time.
class VideoFrames {
 public:
  ~VideoFrames();
  VideoFrames(const VideoFrames&) = delete;
  VideoFrames& operator=(const VideoFrames&) = delete;

  // Opens the file and reads its first picture. `offset` is where the file's
  // time 0 lies on the screen video's timeline; with `holdsEnds` the first
  // picture shows before the file begins and the last after it ends.
  // No value (and no error) when the file has no video track. Throws
  // MediaError when the file cannot be opened, and ExportError::cannotStart
  // (FFmpeg's description, else the file name) when decoding cannot start.
  static std::unique_ptr<VideoFrames> open(const std::filesystem::path& file, bool holdsEnds,
                                           double offset);

  // The picture at `t` seconds on the screen video's timeline: the last one
  // whose time is at or before t - offset. Nothing before the first picture
  // or from the end on, unless the ends are held. Earlier times than asked
  // before give the picture already reached. Throws ExportError::failed when
  // the file could not be read on; every later call then throws too.
  std::optional<QImage> frame(double t);
  // The same picture for the compositor: as the decoder gave it when it is 8-bit Y'CbCr 4:2:0 in
  // a matrix the compositor converts (the planes are shared, not copied), else in RGBA. Throws
  // as frame() does.
  std::optional<ScreenPicture> picture(double t);

  // Stops reading and closes the file; the pictures handed out stay valid.
  void cancelReading();

  double end() const { return end_; }

 private:
  VideoFrames() = default;
  // Moves upcoming_ on; a read failure is kept in failure_.
  void readUpcoming();
  // The picture on screen at t, or none; throws a failure kept before.
  const media::DecodedFrame* advanceTo(double t);

  std::unique_ptr<media::VideoDecoder> decoder_;
  double offset_ = 0;
  bool holdsEnds_ = false;
  double end_ = 0;
  std::optional<media::DecodedFrame> current_;
  // current_ as an image or a picture, made on first request.
  std::optional<QImage> currentImage_;
  std::optional<ScreenPicture> currentPicture_;
  std::optional<media::DecodedFrame> upcoming_;
  std::optional<std::string> failure_;
};

}  // namespace brimlet
