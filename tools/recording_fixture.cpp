#include "tools/recording_fixture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>

#include "media/media_error.h"
#include "model/json_coding.h"
#include "platform/atomic_file.h"

namespace brimlet::fixtures {

namespace {

constexpr int kNumberBits = 20;
constexpr int kCheckBits = 4;
constexpr int kBits = kNumberBits + kCheckBits;

struct BarLayout {
  int block = 0;
  int perRow = 0;
};

BarLayout barLayout(int width, int height) {
  BarLayout layout;
  layout.block = std::max(8, std::min(width, height) / 12);
  layout.perRow = width / layout.block;
  const int rows = (kBits + layout.perRow - 1) / std::max(1, layout.perRow);
  if (layout.perRow == 0 || rows * layout.block > height) {
    throw std::invalid_argument("the picture is too small for a frame number");
  }
  return layout;
}

std::uint32_t checkBits(std::uint32_t number) {
  std::uint32_t check = 0;
  for (int shift = 0; shift < kNumberBits; shift += 4) check ^= (number >> shift) & 0xF;
  return check ^ 0x5;
}

std::uint32_t code(int number) {
  const auto value = static_cast<std::uint32_t>(number) & ((1u << kNumberBits) - 1);
  return value | (checkBits(value) << kNumberBits);
}

}  // namespace

QImage makeFixtureFrame(int width, int height, int number) {
  const std::vector<FrameNumberBlock> blocks = frameNumberBlocks(width, height, number);
  QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
  for (int y = 0; y < height; ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < width; ++x) {
      // Diagonal bands that drift two pixels per frame.
      const int band = ((x + y + 2 * number) / 16) % 8;
      row[4 * x + 0] = static_cast<uchar>(60 + band * 20);
      row[4 * x + 1] = static_cast<uchar>(90 + (x * 80) / width);
      row[4 * x + 2] = static_cast<uchar>(140 + (y * 80) / height);
      row[4 * x + 3] = 255;
    }
  }
  for (const FrameNumberBlock& block : blocks) {
    const uchar value = block.set ? 255 : 0;
    for (int y = block.rect.top(); y <= block.rect.bottom(); ++y) {
      uchar* row = image.scanLine(y);
      std::fill(row + 4 * block.rect.left(), row + 4 * (block.rect.right() + 1), value);
      for (int x = block.rect.left(); x <= block.rect.right(); ++x) row[4 * x + 3] = 255;
    }
  }
  return image;
}

std::vector<FrameNumberBlock> frameNumberBlocks(int width, int height, int number) {
  const BarLayout layout = barLayout(width, height);
  const std::uint32_t bits = code(number);
  std::vector<FrameNumberBlock> blocks;
  for (int bit = 0; bit < kBits; ++bit) {
    const int left = (bit % layout.perRow) * layout.block;
    const int top = (bit / layout.perRow) * layout.block;
    blocks.push_back({QRect(left, top, layout.block, layout.block), ((bits >> bit) & 1) != 0});
  }
  return blocks;
}

std::optional<int> readFrameNumber(const QImage& picture) {
  if (picture.isNull()) return std::nullopt;
  const QImage image = picture.convertToFormat(QImage::Format_RGBA8888);
  BarLayout layout;
  try {
    layout = barLayout(image.width(), image.height());
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
  std::uint32_t bits = 0;
  // The middle half of each block: its edges blur under lossy coding.
  const int inset = layout.block / 4;
  for (int bit = 0; bit < kBits; ++bit) {
    const int left = (bit % layout.perRow) * layout.block;
    const int top = (bit / layout.perRow) * layout.block;
    long sum = 0;
    int count = 0;
    for (int y = top + inset; y < top + layout.block - inset; ++y) {
      const uchar* row = image.constScanLine(y);
      for (int x = left + inset; x < left + layout.block - inset; ++x) {
        sum += row[4 * x] + row[4 * x + 1] + row[4 * x + 2];
        count += 3;
      }
    }
    if (sum > 128L * count) bits |= 1u << bit;
  }
  const std::uint32_t number = bits & ((1u << kNumberBits) - 1);
  if ((bits >> kNumberBits) != checkBits(number)) return std::nullopt;
  return static_cast<int>(number);
}

void writeFixtureVideo(const std::filesystem::path& file, const FixtureVideo& video) {
  auto writer = media::makeAssetWriter(file, media::AssetFileType::quickTimeMovie);
  media::VideoInputSettings settings;
  settings.codec = video.codec;
  settings.width = video.width;
  settings.height = video.height;
  settings.averageBitRate =
      std::max<std::int64_t>(1'000'000, std::int64_t{video.width} * video.height * 3);
  settings.expectedSourceFrameRate = video.frameRate;
  settings.bt709ColorProperties = true;
  settings.allowFrameReordering = false;
  settings.expectsMediaDataInRealTime = true;
  settings.mediaTimeScale = 600;
  settings.maxKeyFrameIntervalDuration = video.keyFrameInterval;
  media::AssetWriterVideoInput& input = writer->addVideoInput(settings);
  auto check = [&](bool ok) {
    if (!ok) {
      throw MediaError("write " + file.filename().string(),
                       writer->errorDescription().value_or("the writer failed"));
    }
  };
  check(writer->startWriting());
  writer->startSession({0, video.frameRate});
  for (int i = 0; i < video.frameCount; ++i) {
    check(input.append(makeFixtureFrame(video.width, video.height, video.firstNumber + i),
                       {i, video.frameRate}));
  }
  check(writer->finishWriting());
}

namespace {

struct Point {
  double x;
  double y;
};

// A slow Lissajous figure inside the middle four fifths of the area.
Point pointerAt(double t, double width, double height) {
  const double phase = 2 * std::numbers::pi * t / 4;
  return {width * (0.5 + 0.4 * std::sin(phase)), height * (0.5 + 0.4 * std::sin(2 * phase))};
}

}  // namespace

EventLog fixtureEvents(const FixtureRecording& recording) {
  const double width = recording.screen.width / recording.pointPixelScale;
  const double height = recording.screen.height / recording.pointPixelScale;
  const double duration =
      static_cast<double>(recording.screen.frameCount) / recording.screen.frameRate;
  EventLog log;
  for (int i = 0; i * (1.0 / 30) < duration; ++i) {
    const double t = i / 30.0;
    const Point p = pointerAt(t, width, height);
    InputEvent move;
    move.t = t;
    move.kind = InputEvent::Kind::move;
    move.x = p.x;
    move.y = p.y;
    log.events.push_back(move);
  }
  for (double click : recording.clickTimes) {
    const Point p = pointerAt(click, width, height);
    for (auto [t, kind] : {std::pair{click, InputEvent::Kind::mouseDown},
                           std::pair{click + 0.1, InputEvent::Kind::mouseUp}}) {
      InputEvent event;
      event.t = t;
      event.kind = kind;
      event.x = p.x;
      event.y = p.y;
      event.button = 0;
      event.clickCount = 1;
      log.events.push_back(event);
    }
  }
  sortEventsByTime(log.events);
  return log;
}

RecordingBundle writeFixtureRecording(const std::filesystem::path& folder,
                                      const FixtureRecording& recording) {
  const RecordingBundle bundle{folder};
  std::filesystem::create_directories(bundle.cursorsFolder());
  writeFixtureVideo(bundle.screenVideoFile(), recording.screen);
  if (recording.webcam) writeFixtureVideo(bundle.webcamVideoFile(), *recording.webcam);
  bundle.writeEvents(fixtureEvents(recording));
  bundle.writeCursors({}, {});

  RecordingMeta meta;
  meta.createdAt = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  meta.source.kind = RecordingMeta::Source::Kind::display;
  meta.source.displayID = 1;
  meta.captureRect = Rect{0, 0, recording.screen.width / recording.pointPixelScale,
                          recording.screen.height / recording.pointPixelScale};
  meta.pointPixelScale = recording.pointPixelScale;
  meta.videoWidth = recording.screen.width;
  meta.videoHeight = recording.screen.height;
  meta.frameRate = recording.screen.frameRate;
  meta.videoStartHostTime = 1000.0;
  meta.duration = static_cast<double>(recording.screen.frameCount) / recording.screen.frameRate;
  if (recording.webcam) meta.webcam = WebcamTrack{recording.webcamOffset};
  platform::writeFileAtomically(bundle.metaFile(), encodeRecordingJson(meta));
  return bundle;
}

}  // namespace brimlet::fixtures
