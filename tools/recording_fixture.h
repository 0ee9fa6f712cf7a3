#pragma once

// Generated videos for tests and benchmarks. Every frame carries its own
// number as a bar code of large black and white blocks in its top rows, so
// that a decoded picture tells which frame it is even after lossy coding;
// below it a pattern moves from frame to frame.

#include <QImage>
#include <QRect>
#include <filesystem>
#include <optional>
#include <vector>

#include "media/asset_writer.h"
#include "model/recording_bundle.h"

namespace brimlet::fixtures {

struct FixtureVideo {
  int width = 320;
  int height = 180;
  int frameRate = 60;
  int frameCount = 60;
  media::VideoCodec codec = media::VideoCodec::h264;
  // Frame numbers start here (frame i of the file shows firstNumber + i).
  int firstNumber = 0;
  // A keyframe at least this often, in seconds, as the recorder writes them; none leaves it to
  // the encoder (every 250 frames).
  std::optional<double> keyFrameInterval;
};

// The picture of frame `number` (0 ... 2^20 - 1), opaque premultiplied RGBA.
QImage makeFixtureFrame(int width, int height, int number);

// The squares of the bar code of frame `number` in a picture of that size:
// white where `set`, black elsewhere; what readFrameNumber reads, for
// sources that draw the code themselves. Throws std::invalid_argument when
// the picture is too small for it.
struct FrameNumberBlock {
  QRect rect;
  bool set = false;
};
std::vector<FrameNumberBlock> frameNumberBlocks(int width, int height, int number);

// The frame number a picture made by makeFixtureFrame carries; no value when
// the bar code does not read (its check bits disagree).
std::optional<int> readFrameNumber(const QImage& picture);

// Writes a QuickTime movie (recording.mov, webcam.mov) of the frames
// firstNumber ... firstNumber + frameCount - 1, frame i at i / frameRate s.
// Throws MediaError.
void writeFixtureVideo(const std::filesystem::path& file, const FixtureVideo& video);

// A whole recording folder: the screen video, optionally the webcam video,
// meta.json, events.json and an empty cursors/cursors.json.
struct FixtureRecording {
  FixtureVideo screen{1280, 720, 60, 180};
  std::optional<FixtureVideo> webcam;
  // Where webcam.mov starts on the take's timeline.
  double webcamOffset = 0;
  // Pixels per point: the capture rectangle is the video size over it.
  double pointPixelScale = 1;
  // Left clicks (down, and up 0.1 s later) at these take times; the pointer
  // moves along a smooth path at 30 events per second in between.
  std::vector<double> clickTimes{0.5, 1.5, 2.5};
};

// The events of the recording: moves along the path and the clicks, sorted
// by time, in the screen points of `recording`'s capture rectangle.
EventLog fixtureEvents(const FixtureRecording& recording);

// Writes the recording into `folder` (made when missing) and returns it as a
// bundle. Throws MediaError for the videos, std::system_error or
// std::filesystem::filesystem_error for the files.
RecordingBundle writeFixtureRecording(const std::filesystem::path& folder,
                                      const FixtureRecording& recording);

}  // namespace brimlet::fixtures
