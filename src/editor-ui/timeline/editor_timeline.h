#pragma once

#include <QString>
#include <QWidget>

#include "editor-ui/timeline/timeline_hit.h"
#include "editor-ui/timeline/timeline_interaction.h"
#include "editor-ui/timeline/timeline_layout.h"
#include "editor-ui/timeline/timeline_media.h"

namespace brimlet {

class HoverHint;
class PreviewModel;
class ShortcutStore;

// The editor's timeline: lane headers on the left and, beside them, the time ruler, the
// thumbnail strip with the trim handles and one lane of blocks per kind (zooms, cuts and
// speed-ups, webcam, keystrokes, each recorded sound track), with the playhead over them. One
// widget paints everything from the model and handles the pointer through TimelineInteraction,
// so a drag never rebuilds widgets. Its height follows the lanes the take has; its stills and
// peaks are loaded off the main thread whenever the take's duration changes. Main thread only.
class EditorTimeline : public QWidget {
  Q_OBJECT

 public:
  explicit EditorTimeline(PreviewModel& model, QWidget* parent = nullptr);
  ~EditorTimeline() override;

  // The shortcuts the lane hint names; ShortcutStore::shared() unless set. Must outlive the
  // timeline.
  void setShortcutStore(ShortcutStore& store) { shortcuts_ = &store; }

  static double timelineHeight(const PreviewModel& model);
  // The hint of the lane headers, naming the current add, split and delete combinations.
  static QString laneHint(const ShortcutStore& shortcuts);
  // The hover hint of what lies under a view point; empty where there is none.
  QString hintAt(QPointF point) const;

  TimelineLayout currentLayout() const;
  TimelineScene currentScene() const;
  TimelineMedia& media() { return media_; }
  PreviewModel& model() const { return model_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refreshHeight();
  void loadMedia();
  void updateHover(QPointF point);

  PreviewModel& model_;
  TimelineMedia media_;
  TimelineInteraction interaction_;
  HoverHint* hint_ = nullptr;
  ShortcutStore* shortcuts_ = nullptr;
};

}  // namespace brimlet
