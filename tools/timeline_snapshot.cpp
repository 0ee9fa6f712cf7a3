// Shows the editor's timeline over a generated take, to look at it as a person would:
//   timeline_snapshot --take DIR --out FILE.png [--dark] [--scale 2] [--drag]
// DIR is a recording folder (tools/make_recording, with --webcam); the program adds two sound
// tracks, key presses and blocks on every lane, opens the take in an editor model with the
// application's own player, and saves a picture of a 1280 x 800 window once the stills and
// waveforms are in.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QStyleFactory>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <string>

#include "editor-ui/timeline/editor_timeline.h"
#include "editor/media_preview_factory.h"
#include "editor/preview_model.h"
#include "media/audio_output.h"
#include "media/caf_file_writer.h"
#include "platform/atomic_file.h"
#include "platform/defaults.h"

using namespace brimlet;

namespace {

void writeSound(const std::filesystem::path& file, double seconds, double frequency) {
  media::CafFileWriter writer(file, 48000, 2);
  std::vector<std::int16_t> samples;
  const auto frames = std::int64_t(seconds * 48000);
  for (std::int64_t i = 0; i < frames; ++i) {
    const double t = double(i) / 48000;
    const double envelope = 0.5 + 0.5 * std::sin(t * 1.7) * std::sin(t * 0.43);
    const auto value = std::int16_t(12000 * envelope * std::sin(2 * M_PI * frequency * t));
    samples.push_back(value);
    samples.push_back(value);
  }
  writer.write(samples.data(), frames);
  writer.finish();
}

void prepareTake(const RecordingBundle& bundle) {
  auto meta = decodeRecordingJson<RecordingMeta>(platform::readFile(bundle.metaFile()));
  writeSound(bundle.audioFile(AudioTrack::Kind::system), meta.duration, 220);
  writeSound(bundle.audioFile(AudioTrack::Kind::microphone), meta.duration * 0.8, 330);
  meta.audio =
      std::vector<AudioTrack>{{AudioTrack::Kind::system, 0}, {AudioTrack::Kind::microphone, 0.5}};
  platform::writeFileAtomically(bundle.metaFile(), encodeRecordingJson(meta));
  auto log = decodeRecordingJson<EventLog>(platform::readFile(bundle.eventsFile()));
  for (double t = 2; t < 5; t += 0.18) {
    InputEvent key;
    key.t = t;
    key.kind = InputEvent::Kind::keyDown;
    key.keyCode = 0;
    log.events.push_back(key);
  }
  sortEventsByTime(log.events);
  bundle.writeEvents(log);

  const double d = meta.duration;
  RecordingEdit edit;
  edit.trimStart = d * 0.04;
  edit.trimEnd = d * 0.93;
  ZoomSegment zoom = makeSpan<ZoomSegment>(d * 0.1, d * 0.3);
  zoom.focus = {100, 100};
  ZoomSegment zoom2 = makeSpan<ZoomSegment>(d * 0.55, d * 0.62);
  zoom2.focus = {100, 100};
  zoom2.followsCursor = false;
  zoom2.amount = 2.5;
  edit.zooms = std::vector<ZoomSegment>{zoom, zoom2};
  SpeedSpan cut = makeSpan<SpeedSpan>(d * 0.2, d * 0.28);
  SpeedSpan fast = makeSpan<SpeedSpan>(d * 0.5, d * 0.7);
  fast.speed = 4;
  edit.speedSpans = std::vector<SpeedSpan>{cut, fast};
  WebcamSpan camera = makeSpan<WebcamSpan>(0, d * 0.45);
  WebcamSpan camera2 = makeSpan<WebcamSpan>(d * 0.6, d);
  camera2.shape = WebcamStyle::Shape::squircle;
  edit.webcamSpans = std::vector<WebcamSpan>{camera, camera2};
  KeystrokeStyle keys;
  keys.hidden = false;
  edit.keys = keys;
  edit.keySpans = std::vector<KeySpan>{makeSpan<KeySpan>(d * 0.1, d * 0.5)};
  AudioSpan quiet = makeSpan<AudioSpan>(0, d * 0.4);
  quiet.volume = 0.5;
  AudioSpan loud = makeSpan<AudioSpan>(d * 0.45, d);
  edit.setAudioSpansForKind(std::vector<AudioSpan>{quiet, loud}, AudioTrack::Kind::system);
  platform::writeFileAtomically(bundle.editFile(), RecordingEdit::encodeJSON(edit));
}

QPalette darkPalette() {
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(36, 36, 38));
  palette.setColor(QPalette::WindowText, QColor(235, 235, 240));
  palette.setColor(QPalette::Base, QColor(28, 28, 30));
  palette.setColor(QPalette::Text, QColor(235, 235, 240));
  palette.setColor(QPalette::Button, QColor(48, 48, 52));
  palette.setColor(QPalette::ButtonText, QColor(235, 235, 240));
  palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  return palette;
}

void send(QWidget& widget, QEvent::Type type, QPointF point, Qt::MouseButtons buttons) {
  QMouseEvent event(type, point, widget.mapToGlobal(point), Qt::LeftButton, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

}  // namespace

int main(int argc, char** argv) {
  std::string take;
  std::string out;
  bool dark = false;
  bool dragging = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--dark") {
      dark = true;
    } else if (option == "--drag") {
      dragging = true;
    } else if (option == "--scale" && i + 1 < argc) {
      qputenv("QT_SCALE_FACTOR", argv[++i]);
    } else if (option == "--take" && i + 1 < argc) {
      take = argv[++i];
    } else if (option == "--out" && i + 1 < argc) {
      out = argv[++i];
    }
  }
  if (take.empty() || out.empty()) {
    std::fputs("usage: timeline_snapshot --take DIR --out FILE.png [--dark] [--scale N] [--drag]\n",
               stderr);
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  if (dark) QApplication::setPalette(darkPalette());
  const RecordingBundle bundle{take};
  if (!std::filesystem::exists(bundle.editFile())) prepareTake(bundle);

  platform::JsonFileDefaults defaults(std::filesystem::path(take) / "snapshot-defaults.json");
  PreviewModelServices services;
  services.defaults = &defaults;
  services.factory = std::make_shared<MediaPreviewFactory>(
      std::make_shared<CallbackFrameSink>([](const PreviewFrame&) {}),
      [] { return std::make_unique<media::NullAudioOutput>(); });
  PreviewModel model(bundle.folder, services);
  model.load();

  QWidget window;
  window.resize(1280, 800);
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(20, 12, 20, 12);
  auto* player = new QLabel;
  player->setStyleSheet("background: black");
  column->addWidget(player, 1);
  auto* timeline = new EditorTimeline(model);
  column->addWidget(timeline);
  window.show();

  QElapsedTimer timer;
  timer.start();
  bool loaded = false;
  while (timer.elapsed() < 20000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!loaded && model.player() != nullptr) loaded = true;
    if (loaded && !timeline->media().isLoading() && !timeline->media().thumbnails().empty()) break;
    QThread::msleep(5);
  }
  if (!model.edit().speedSpans) return 1;
  model.seek(model.duration() * 0.35);
  model.setSelectedSpeedSpanID((*model.edit().speedSpans)[1].id);
  if (dragging) {
    const TimelineLayout layout = timeline->currentLayout();
    const double y = layout.laneRow(PreviewLane::zooms())->y + 13;
    const SpeedSpan& first = (*model.edit().speedSpans)[0];
    (void)first;
    const ZoomSegment zoom = (*model.edit().zooms)[0];
    const double x = TimelineLayout::lanesX() + layout.scale.x((zoom.start + zoom.end) / 2);
    send(*timeline, QEvent::MouseButtonPress, {x, y}, Qt::LeftButton);
    send(*timeline, QEvent::MouseMove, {x + 40, y}, Qt::LeftButton);
    send(*timeline, QEvent::MouseMove, {x + 80, y}, Qt::LeftButton);
  }
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  window.grab().save(QString::fromStdString(out));
  std::printf("saved %s (duration %.1f s, %zu stills, %zu tracks)\n", out.c_str(), model.duration(),
              timeline->media().thumbnails().size(), timeline->media().peaks().size());
  model.stop();
  return 0;
}
