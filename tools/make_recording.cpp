// Writes a recording folder for tests and benchmarks:
//   make_recording --out DIR [--size 1280x720] [--fps 60] [--seconds 3]
//                  [--codec h264|hevc] [--scale 1] [--clicks 3]
//                  [--webcam 320x240] [--webcam-offset 0]
// recording.mov shows its frame number as a bar code in every frame; the
// pointer moves along a smooth path and clicks at evenly spread times.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "media/media_error.h"
#include "tools/recording_fixture.h"

namespace {

using brimlet::fixtures::FixtureRecording;
using brimlet::fixtures::FixtureVideo;

template <class T>
bool parseNumber(std::string_view text, T& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

bool parseSize(std::string_view text, FixtureVideo& video) {
  const std::size_t x = text.find('x');
  return x != std::string_view::npos && parseNumber(text.substr(0, x), video.width) &&
         parseNumber(text.substr(x + 1), video.height) && video.width > 0 && video.height > 0;
}

int usage() {
  std::fputs(
      "usage: make_recording --out DIR [--size WxH] [--fps N] [--seconds S]\n"
      "                      [--codec h264|hevc] [--scale P] [--clicks N]\n"
      "                      [--webcam WxH] [--webcam-offset S]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  FixtureRecording recording;
  double seconds = 3;
  int clicks = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string_view value = argv[++i];
    bool ok = true;
    if (option == "--out") {
      out = value;
    } else if (option == "--size") {
      ok = parseSize(value, recording.screen);
    } else if (option == "--fps") {
      ok = parseNumber(value, recording.screen.frameRate) && recording.screen.frameRate > 0;
    } else if (option == "--seconds") {
      ok = parseNumber(value, seconds) && seconds > 0;
    } else if (option == "--codec") {
      ok = value == "h264" || value == "hevc";
      recording.screen.codec =
          value == "hevc" ? brimlet::media::VideoCodec::hevc : brimlet::media::VideoCodec::h264;
    } else if (option == "--scale") {
      ok = parseNumber(value, recording.pointPixelScale) && recording.pointPixelScale > 0;
    } else if (option == "--clicks") {
      ok = parseNumber(value, clicks) && clicks >= 0;
    } else if (option == "--webcam") {
      FixtureVideo webcam;
      ok = parseSize(value, webcam);
      recording.webcam = webcam;
    } else if (option == "--webcam-offset") {
      ok = parseNumber(value, recording.webcamOffset);
    } else {
      ok = false;
    }
    if (!ok) return usage();
  }
  if (out.empty()) return usage();

  recording.screen.frameCount =
      std::max(1, static_cast<int>(std::lround(seconds * recording.screen.frameRate)));
  if (recording.webcam) {
    recording.webcam->frameRate = 30;
    recording.webcam->frameCount = std::max(1, static_cast<int>(std::lround(seconds * 30)));
    recording.webcam->codec = recording.screen.codec;
  }
  recording.clickTimes.clear();
  for (int k = 0; k < clicks; ++k) recording.clickTimes.push_back((k + 0.5) * seconds / clicks);

  try {
    brimlet::fixtures::writeFixtureRecording(out, recording);
  } catch (const brimlet::MediaError& error) {
    std::fprintf(stderr, "make_recording: %s: %s\n", error.context().c_str(), error.what());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_recording: %s\n", error.what());
    return 1;
  }
  return 0;
}
