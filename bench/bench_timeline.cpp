// How soon the timeline has a take's stills and waveforms, how long the main thread stalls
// meanwhile, and how fast a block drag repaints, for generated takes of 1 and 10 minutes
// (1280 x 720, 30 fps, a keyframe every second, both sound tracks). The stills and the
// waveforms are timed apart, each made on its own (the twenty stills; both tracks' peaks), and
// then as a load of the timeline shows them: the waveforms as each track's peaks come, the
// stills once every waveform is in, as the timeline stores them last. Prints each figure against
// its goal: stills within 1 s, waveforms within 2 s, no stall over 16 ms, a drag repainting at
// 60 fps. The takes are kept in the temporary folder between runs.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bench_export_take.h"
#include "editor-ui/timeline/editor_timeline.h"
#include "editor-ui/timeline/timeline_media.h"
#include "editor/preview_factory.h"
#include "editor/preview_model.h"
#include "media/caf_file_writer.h"

using namespace brimlet;

namespace {

void writeSound(const std::filesystem::path& file, int seconds) {
  if (std::filesystem::exists(file)) return;
  media::CafFileWriter writer(file, 48000, 2);
  std::vector<std::int16_t> block;
  for (int s = 0; s < seconds; ++s) {
    block.clear();
    for (int i = 0; i < 48000; ++i) {
      const auto value = std::int16_t(8000 * std::sin(i * 0.05) * (1 + std::sin(s * 0.3)) / 2);
      block.push_back(value);
      block.push_back(value);
    }
    writer.write(block.data(), 48000);
  }
  writer.finish();
}

RecordingBundle makeTimelineTake(int seconds) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("brimlet-bench-timeline-" + std::to_string(seconds));
  RecordingBundle take = bench::makeTake(folder, seconds, 1280, 720, 30, 1.0);
  writeSound(take.audioFile(AudioTrack::Kind::system), seconds);
  writeSound(take.audioFile(AudioTrack::Kind::microphone), seconds);
  auto meta = decodeRecordingJson<RecordingMeta>(platform::readFile(take.metaFile()));
  meta.audio =
      std::vector<AudioTrack>{{AudioTrack::Kind::system, 0}, {AudioTrack::Kind::microphone, 0}};
  platform::writeFileAtomically(take.metaFile(), encodeRecordingJson(meta));
  return take;
}

struct LoadTimes {
  double stills = 0;
  double waveforms = 0;
  double longestStall = 0;
};

// Seconds that each half of a load takes on its own, on this thread.
struct MakeTimes {
  double stills = 0;
  double waveforms = 0;
};

MakeTimes measureMaking(const RecordingBundle& take, double duration) {
  MakeTimes times;
  QElapsedTimer clock;
  clock.start();
  TimelineMedia::makeThumbnails(take.folder, duration);
  times.stills = clock.nsecsElapsed() / 1e9;
  clock.restart();
  for (const AudioTrack::Kind kind : {AudioTrack::Kind::system, AudioTrack::Kind::microphone}) {
    TimelineMedia::computePeaks({{take.audioFile(kind), 0}}, TimelineMedia::peakCount, duration);
  }
  times.waveforms = clock.nsecsElapsed() / 1e9;
  return times;
}

LoadTimes measureLoad(const RecordingBundle& take, double duration) {
  TimelineMedia media;
  LoadTimes times;
  QElapsedTimer clock;
  QElapsedTimer sinceTick;
  QTimer ping;
  ping.setInterval(1);
  QObject::connect(&ping, &QTimer::timeout, [&] {
    times.longestStall = std::max(times.longestStall, sinceTick.nsecsElapsed() / 1e6);
    sinceTick.restart();
  });
  QObject::connect(&media, &TimelineMedia::thumbnailsChanged,
                   [&] { times.stills = clock.nsecsElapsed() / 1e9; });
  QObject::connect(&media, &TimelineMedia::peaksChanged, [&] {
    if (media.peaks().size() == 2) times.waveforms = clock.nsecsElapsed() / 1e9;
  });
  clock.start();
  sinceTick.start();
  ping.start();
  media.load(take.folder, duration);
  while (media.isLoading()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ping.stop();
  return times;
}

// Milliseconds per pointer move of a zoom block drag, the repaint included.
double measureDrag(const RecordingBundle& take) {
  struct NoPreview : PreviewFactory {
    PreviewBuild makePreviewItem(const RecordingBundle&, const RecordingEdit&) override {
      throw std::runtime_error("no preview in this benchmark");
    }
    std::unique_ptr<PreviewPlayer> makePlayer(std::shared_ptr<PreviewItem>) override {
      return nullptr;
    }
  };
  RecordingEdit edit;
  ZoomSegment zoom = makeSpan<ZoomSegment>(10, 20);
  edit.zooms = std::vector<ZoomSegment>{zoom};
  platform::writeFileAtomically(take.editFile(), RecordingEdit::encodeJSON(edit));
  PreviewModelServices services;
  services.factory = std::make_shared<NoPreview>();
  PreviewModel model(take.folder, services);
  model.load();
  while (model.isLoading()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EditorTimeline timeline(model);
  timeline.resize(1240, timeline.height());
  QImage canvas(timeline.size(), QImage::Format_ARGB32_Premultiplied);
  const TimelineLayout layout = timeline.currentLayout();
  const double y = layout.laneRow(PreviewLane::zooms())->y + 13;
  const double x = TimelineLayout::lanesX() + layout.scale.x(15);
  const auto send = [&](QEvent::Type type, QPointF point) {
    QMouseEvent event(type, point, point, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&timeline, &event);
  };
  send(QEvent::MouseButtonPress, {x, y});
  constexpr int moves = 200;
  QElapsedTimer clock;
  clock.start();
  for (int i = 1; i <= moves; ++i) {
    send(QEvent::MouseMove, {x + (i % 100), y});
    timeline.render(&canvas);
  }
  const double each = clock.nsecsElapsed() / 1e6 / moves;
  send(QEvent::MouseButtonRelease, {x, y});
  return each;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  for (const int seconds : {60, 600}) {
    const RecordingBundle take = makeTimelineTake(seconds);
    const MakeTimes made = measureMaking(take, seconds);
    const LoadTimes times = measureLoad(take, seconds);
    std::printf("%3d min take:\n", seconds / 60);
    std::printf(
        "  made on their own: stills in %.2f s (%.2f of the 1 s goal), waveforms in %.2f s "
        "(%.2f of the 2 s goal)\n",
        made.stills, made.stills / 1.0, made.waveforms, made.waveforms / 2.0);
    std::printf(
        "  shown by a load: waveforms after %.2f s (%.2f of the 2 s goal), stills after %.2f s "
        "(stored after the waveforms), longest main-thread stall %.1f ms (%.2f of 16 ms)\n",
        times.waveforms, times.waveforms / 2.0, times.stills, times.longestStall,
        times.longestStall / 16.0);
  }
  const double drag = measureDrag(makeTimelineTake(60));
  std::printf("block drag: %.2f ms a move with its repaint (%.2f of a 60 fps frame)\n", drag,
              drag / (1000.0 / 60));
  return 0;
}
