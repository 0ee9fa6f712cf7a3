#pragma once

// Generated videos for tests and benchmarks. Every frame carries its own
// number as a bar code of large black and white blocks in its top rows, so
// that a decoded picture tells which frame it is even after lossy coding;
// below it a pattern moves from frame to frame.

#include <QImage>
#include <filesystem>
#include <optional>

#include "media/asset_writer.h"

namespace brimlet::fixtures {

struct FixtureVideo {
  int width = 320;
  int height = 180;
  int frameRate = 60;
  int frameCount = 60;
  media::VideoCodec codec = media::VideoCodec::h264;
  // Frame numbers start here (frame i of the file shows firstNumber + i).
  int firstNumber = 0;
};

// The picture of frame `number` (0 ... 2^20 - 1), opaque premultiplied RGBA.
QImage makeFixtureFrame(int width, int height, int number);

// The frame number a picture made by makeFixtureFrame carries; no value when
// the bar code does not read (its check bits disagree).
std::optional<int> readFrameNumber(const QImage& picture);

// Writes a QuickTime movie (recording.mov, webcam.mov) of the frames
// firstNumber ... firstNumber + frameCount - 1, frame i at i / frameRate s.
// Throws MediaError.
void writeFixtureVideo(const std::filesystem::path& file, const FixtureVideo& video);

}  // namespace brimlet::fixtures
