#include "editor-ui/timeline/editor_timeline.h"

#include <QEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include "editor-ui/timeline/timeline_accessible.h"
#include "editor-ui/timeline/timeline_blocks.h"
#include "editor-ui/timeline/timeline_painter.h"
#include "editor/preview_model.h"
#include "ui/hover_hint.h"
#include "ui/shortcut_store.h"

namespace brimlet {

namespace {

QString laneHoverHint(const PreviewModel& model, const PreviewLane& lane) {
  const RecordingEdit& edit = model.edit();
  switch (lane.kind) {
    case PreviewLane::Kind::speed:
      return QStringLiteral(
          "Cut or speed up parts: add a block at the playhead, then pick Cut or a speed in the "
          "inspector.");
    case PreviewLane::Kind::webcam:
      return edit.webcam && edit.webcam->hidden
                 ? QStringLiteral("The webcam is switched off in the inspector.")
                 : QStringLiteral(
                       "The webcam shows where there is a block. Split or remove blocks in the "
                       "inspector, drag their ends to adjust.");
    case PreviewLane::Kind::keys:
      return edit.keys && !edit.keys->hidden
                 ? QStringLiteral(
                       "Pressed keys show where there is a block. Remove or split blocks to "
                       "hide keys, for example over a password.")
                 : QStringLiteral(
                       "Switch on Show keystrokes in the inspector to show the pressed keys.");
    case PreviewLane::Kind::zooms:
    case PreviewLane::Kind::audio:
      return {};
  }
  return {};
}

}  // namespace

EditorTimeline::EditorTimeline(PreviewModel& model, QWidget* parent)
    : QWidget(parent), model_(model), interaction_(model) {
  TimelineAccessible::install();
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  hint_ = hoverHint(this, QString());
  const auto repaint = [this] { update(); };
  for (const auto signal :
       {&PreviewModel::editChanged, &PreviewModel::currentTimeChanged,
        &PreviewModel::selectedZoomIDChanged, &PreviewModel::selectedSpanIDChanged,
        &PreviewModel::selectedKeySpanIDChanged, &PreviewModel::selectedSpeedSpanIDChanged,
        &PreviewModel::selectedAudioChanged, &PreviewModel::selectedLaneChanged,
        &PreviewModel::keyPressTimesChanged, &PreviewModel::loadFinished}) {
    connect(&model_, signal, this, repaint);
  }
  for (const auto signal : {&PreviewModel::hasWebcamChanged, &PreviewModel::hasKeysChanged,
                            &PreviewModel::audioKindsChanged}) {
    connect(&model_, signal, this, &EditorTimeline::refreshHeight);
  }
  connect(&model_, &PreviewModel::durationChanged, this, [this] {
    update();
    loadMedia();
  });
  connect(&media_, &TimelineMedia::thumbnailsChanged, this, repaint);
  connect(&media_, &TimelineMedia::peaksChanged, this, repaint);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  refreshHeight();
  loadMedia();
}

EditorTimeline::~EditorTimeline() = default;

double EditorTimeline::timelineHeight(const PreviewModel& model) {
  return TimelineLayout::timelineHeight(model.hasWebcam(), model.hasKeys(),
                                        model.audioKinds().size());
}

QString EditorTimeline::laneHint(const ShortcutStore& shortcuts) {
  return QStringLiteral("Select the lane: ") +
         shortcuts.combo(EditableShortcut::addBlock).displayText() + QStringLiteral(" adds, ") +
         shortcuts.combo(EditableShortcut::splitBlock).displayText() + QStringLiteral(" splits, ") +
         shortcuts.combo(EditableShortcut::deleteBlock).displayText() +
         QStringLiteral(" removes.\nSplit needs the playhead inside a block, at least ") +
         QLocale().toString(0.5) + QStringLiteral(" s from its edges.");
}

QString EditorTimeline::hintAt(QPointF point) const {
  const TimelineHit hit = hitTest(currentScene(), point);
  switch (hit.kind) {
    case TimelineHit::Kind::header:
      return laneHint(shortcuts_ != nullptr ? *shortcuts_ : ShortcutStore::shared());
    case TimelineHit::Kind::lane:
    case TimelineHit::Kind::blockBody:
    case TimelineHit::Kind::blockStart:
    case TimelineHit::Kind::blockEnd:
      return laneHoverHint(model_, hit.lane);
    default:
      return {};
  }
}

TimelineLayout EditorTimeline::currentLayout() const {
  return TimelineLayout::make(model_, width());
}

TimelineScene EditorTimeline::currentScene() const { return TimelineScene::make(model_, width()); }

QSize EditorTimeline::sizeHint() const { return {800, int(std::lround(timelineHeight(model_)))}; }

QSize EditorTimeline::minimumSizeHint() const {
  return {int(TimelineLayout::lanesX()) + 100, int(std::lround(timelineHeight(model_)))};
}

void EditorTimeline::refreshHeight() {
  setFixedHeight(int(std::lround(timelineHeight(model_))));
  update();
}

void EditorTimeline::loadMedia() { media_.load(model_.bundleFolder(), model_.duration()); }

void EditorTimeline::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const TimelineScene scene = currentScene();
  TimelinePainter(painter, palette(), model_, scene, media_).paint();
}

void EditorTimeline::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // The hint would cover the lanes while a block or the playhead moves; it comes back once the
  // pointer rests again after the release.
  hint_->setText(QString());
  hint_->hoverChanged(false);
  interaction_.press(currentScene(), event->position());
  event->accept();
}

void EditorTimeline::mouseMoveEvent(QMouseEvent* event) {
  if (interaction_.isDragging() && !(event->buttons() & Qt::LeftButton)) interaction_.abandon();
  if (interaction_.isDragging()) {
    interaction_.move(event->position());
  } else {
    updateHover(event->position());
  }
  event->accept();
}

void EditorTimeline::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  interaction_.release(event->position());
  updateHover(event->position());
  event->accept();
}

void EditorTimeline::leaveEvent(QEvent* event) {
  hint_->setText(QString());
  QWidget::leaveEvent(event);
}

void EditorTimeline::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) update();
  // A window that gives up the keyboard (to a dialog or another window) gives up the pointer
  // too: its drag gets no release.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) interaction_.abandon();
  QWidget::changeEvent(event);
}

void EditorTimeline::updateHover(QPointF point) {
  const TimelineHit hit = hitTest(currentScene(), point);
  switch (hit.kind) {
    case TimelineHit::Kind::header:
      setCursor(Qt::PointingHandCursor);
      break;
    case TimelineHit::Kind::trimStart:
    case TimelineHit::Kind::trimEnd:
    case TimelineHit::Kind::blockStart:
    case TimelineHit::Kind::blockEnd:
      setCursor(Qt::SizeHorCursor);
      break;
    default:
      unsetCursor();
      break;
  }
  const QString text = hintAt(point);
  if (text != hint_->text()) {
    hint_->setText(text);
    hint_->hoverChanged(!text.isEmpty());
  }
}

}  // namespace brimlet
