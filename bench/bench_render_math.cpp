// Times the render math of a synthetic 60-minute take (pointer moves at 60 Hz,
// a click every 4 s, a typing burst every 30 s): building the event timeline,
// the automatic zoom plan and the camera path, against just decoding the same
// events.json. Prints both times and their ratio; the build should cost less
// than the decode (ratio below 1).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "model/input_event.h"
#include "model/recording_bundle.h"
#include "model/recording_meta.h"
#include "render/camera_path.h"
#include "render/event_timeline.h"
#include "render/frame_layout.h"
#include "render/render_settings.h"
#include "render/zoom_planner.h"

namespace {

using namespace brimlet;
using Clock = std::chrono::steady_clock;

constexpr double kDuration = 60 * 60;

InputEvent at(double t, InputEvent::Kind kind, double x, double y) {
  InputEvent event;
  event.t = t;
  event.kind = kind;
  event.x = x;
  event.y = y;
  return event;
}

std::vector<InputEvent> syntheticTake() {
  std::vector<InputEvent> events;
  for (int i = 0; i < static_cast<int>(kDuration * 60); ++i) {
    const double t = i / 60.0;
    events.push_back(at(t, InputEvent::Kind::move, std::round(720 + 700 * std::sin(t * 0.9)),
                        std::round(450 + 440 * std::cos(t * 0.4))));
  }
  for (double t = 1; t < kDuration; t += 4) {
    InputEvent down = at(t, InputEvent::Kind::mouseDown, 700, 400);
    down.button = 0;
    down.clickCount = 1;
    InputEvent up = down;
    up.kind = InputEvent::Kind::mouseUp;
    up.t = t + 0.08;
    events.push_back(down);
    events.push_back(up);
  }
  for (double burst = 10; burst < kDuration; burst += 30) {
    for (int k = 0; k < 40; ++k) {
      InputEvent key = at(burst + k * 0.12, InputEvent::Kind::keyDown, 700, 400);
      key.keyCode = k % 40;
      key.flags = k % 10 == 0 ? 0x20100 : 0x100;
      InputEvent release = key;
      release.kind = InputEvent::Kind::keyUp;
      release.t += 0.05;
      events.push_back(key);
      events.push_back(release);
    }
  }
  sortEventsByTime(events);
  return events;
}

template <class F>
double bestSeconds(int runs, F&& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  RecordingMeta meta;
  meta.captureRect = Rect{0, 0, 1440, 900};
  meta.pointPixelScale = 2;
  meta.videoWidth = 2880;
  meta.videoHeight = 1800;
  meta.duration = kDuration;

  EventLog log;
  log.events = syntheticTake();
  const std::string bytes = encodeRecordingJson(log);

  std::size_t decoded = 0;
  const double parse =
      bestSeconds(3, [&] { decoded = decodeRecordingJson<EventLog>(bytes).events.size(); });

  const RenderSettings settings = RenderSettings::forFormat(OutputFormat::wide, true);
  const FrameLayout layout(settings, QSizeF(2880, 1800));
  std::size_t blocks = 0;
  std::size_t frames = 0;
  const double build = bestSeconds(3, [&] {
    const EventTimeline timeline(meta, log.events);
    const std::vector<ZoomSegment> plan = ZoomPlanner::plan(timeline, {}, meta.duration);
    const CameraPath path(timeline, plan, static_cast<int>(settings.frameRate), layout, {},
                          meta.duration, settings.zoomScale);
    blocks = plan.size();
    frames = path.samples.size();
  });

  std::printf("events.json: %zu events, %.1f MB\n", decoded, bytes.size() / 1e6);
  std::printf("decode events.json:                   %8.1f ms\n", parse * 1e3);
  std::printf("timeline + zoom plan + camera path:   %8.1f ms (%zu blocks, %zu frames)\n",
              build * 1e3, blocks, frames);
  std::printf("ratio build / decode: %.3f (target below 1)\n", build / parse);
  return 0;
}
