#include "editor-ui/inspector/block_actions.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QUuid>
#include <algorithm>

#include "editor-ui/inspector/hint_text.h"
#include "editor/lane_rules.h"
#include "editor/preview_model.h"
#include "ui/hover_hint.h"
#include "ui/plain_hand_button.h"
#include "ui/shortcut_store.h"

namespace brimlet {

// A lane's block as the enabled states test it.
struct LaneBlock {
  QUuid id;
  double start = 0;
  double end = 0;
};

namespace {

struct LaneTitles {
  QString add;
  QString split;
  QString remove;
};

LaneTitles prefixes(const PreviewLane& lane, const QString& name) {
  using K = PreviewLane::Kind;
  switch (lane.kind) {
    case K::zooms:
      return {QStringLiteral("Add Zoom at Playhead ("), QStringLiteral("Split Zoom at Playhead ("),
              QStringLiteral("Delete Zoom (")};
    case K::speed:
      return {QStringLiteral("Add Block at Playhead ("),
              QStringLiteral("Split Block at Playhead ("), QStringLiteral("Remove Block (")};
    case K::webcam:
      return {QStringLiteral("Add Webcam at Playhead ("),
              QStringLiteral("Split Webcam Block at Playhead ("),
              QStringLiteral("Remove Webcam Block (")};
    case K::keys:
      return {QStringLiteral("Add Keys at Playhead ("),
              QStringLiteral("Split Keys Block at Playhead ("),
              QStringLiteral("Remove Keys Block (")};
    case K::audio:
      return {QStringLiteral("Add ") + name + QStringLiteral(" at Playhead ("),
              QStringLiteral("Split ") + name + QStringLiteral(" Block at Playhead ("),
              QStringLiteral("Remove ") + name + QStringLiteral(" Block (")};
  }
  return {};
}

template <class S>
std::vector<LaneBlock> laneBlocks(const std::vector<S>& spans) {
  std::vector<LaneBlock> result;
  result.reserve(spans.size());
  for (const S& span : spans) result.push_back({span.id, span.start, span.end});
  return result;
}

}  // namespace

const QString& splitBlockHint() {
  static const QString hint = QStringLiteral("Move the playhead inside a block, at least ") +
                              QLocale().toString(minimumSpanLength) +
                              QStringLiteral(" s from its edges.");
  return hint;
}

IconAction::IconAction(std::string_view systemImage, std::function<void()> action, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  button_ = new PlainHandButton(this);
  button_->setSymbol(systemImage);
  button_->setSymbolSize(14);
  button_->setFixedSize(18, 18);
  layout->addWidget(button_);
  connect(button_, &QAbstractButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
  hoverHint(button_, {});
}

void IconAction::setTitle(const QString& title) {
  if (title_ == title) return;
  title_ = title;
  updateTexts();
}

void IconAction::setEnabledState(bool enabled, const QString& disabledReason) {
  button_->setEnabled(enabled);
  reason_ = disabledReason;
  updateTexts();
}

QString IconAction::hintText() const {
  if (button_->isEnabled() || reason_.isEmpty()) return title_;
  return title_ + QStringLiteral("\n") + reason_;
}

void IconAction::updateTexts() {
  button_->setAccessibleName(title_);
  button_->setAccessibleDescription(button_->isEnabled() ? QString() : reason_);
  setHintText(*button_->findChild<HoverHint*>(QString(), Qt::FindDirectChildrenOnly), hintText());
}

BlockActions::BlockActions(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  leading_ = new QHBoxLayout;
  leading_->setSpacing(4);
  trailing_ = new QHBoxLayout;
  trailing_->setSpacing(4);
  row->addLayout(leading_);
  row->addSpacing(8);
  row->addStretch(1);
  row->addLayout(trailing_);
}

void BlockActions::addLeading(QWidget* widget) { leading_->addWidget(widget); }

void BlockActions::addTrailing(QWidget* widget) { trailing_->addWidget(widget); }

LaneBlockActions::LaneBlockActions(PreviewModel& model, PreviewLane lane, ShortcutStore& shortcuts,
                                   QString trackName, QWidget* parent)
    : BlockActions(parent),
      model_(model),
      lane_(lane),
      shortcuts_(shortcuts),
      trackName_(std::move(trackName)) {
  using K = PreviewLane::Kind;
  PreviewModel* m = &model_;
  const AudioTrack::Kind track = lane_.audioKind;
  std::function<void()> add, split, remove;
  switch (lane_.kind) {
    case K::zooms:
      add = [m] { m->addZoom(); };
      split = [m] { m->splitZoom(); };
      remove = [m] { m->deleteZoom(); };
      break;
    case K::speed:
      add = [m] { m->addSpeedSpan(); };
      split = [m] { m->splitSpeedSpan(); };
      remove = [m] { m->deleteSpeedSpan(); };
      break;
    case K::webcam:
      add = [m] { m->addWebcamSpan(); };
      split = [m] { m->splitWebcamSpan(); };
      remove = [m] { m->deleteWebcamSpan(); };
      break;
    case K::keys:
      add = [m] { m->addKeySpan(); };
      split = [m] { m->splitKeySpan(); };
      remove = [m] { m->deleteKeySpan(); };
      break;
    case K::audio:
      add = [m, track] { m->addAudioSpan(track); };
      split = [m, track] { m->splitAudioSpan(track); };
      remove = [m] { m->deleteAudioSpan(); };
      break;
  }
  add_ = new IconAction("plus", std::move(add), this);
  split_ = new IconAction("scissors", std::move(split), this);
  remove_ = new IconAction("trash", std::move(remove), this);
  addLeading(add_);
  addLeading(split_);
  addLeading(remove_);

  for (auto signal :
       {&PreviewModel::currentTimeChanged, &PreviewModel::editChanged,
        &PreviewModel::selectedZoomIDChanged, &PreviewModel::selectedSpanIDChanged,
        &PreviewModel::selectedKeySpanIDChanged, &PreviewModel::selectedSpeedSpanIDChanged,
        &PreviewModel::selectedAudioChanged, &PreviewModel::durationChanged,
        &PreviewModel::loadFinished}) {
    connect(&model_, signal, this, &LaneBlockActions::refresh);
  }
  connect(&shortcuts_, &ShortcutStore::overridesChanged, this, &LaneBlockActions::refresh);
  refresh();
}

std::vector<std::pair<double, double>> LaneBlockActions::blocks() const {
  std::vector<std::pair<double, double>> result;
  for (const LaneBlock& block : testedBlocks()) result.emplace_back(block.start, block.end);
  return result;
}

std::vector<LaneBlock> LaneBlockActions::testedBlocks() const {
  using K = PreviewLane::Kind;
  switch (lane_.kind) {
    case K::zooms:
      return laneBlocks(model_.zoomsInEffect());
    case K::speed:
      return laneBlocks(model_.edit().speedSpans.value_or(std::vector<SpeedSpan>{}));
    case K::webcam:
      return laneBlocks(model_.webcamSpans());
    case K::keys:
      return laneBlocks(model_.keySpans());
    case K::audio:
      return laneBlocks(model_.audioSpans(lane_.audioKind));
  }
  return {};
}

bool LaneBlockActions::hasSelection() const {
  using K = PreviewLane::Kind;
  switch (lane_.kind) {
    case K::zooms:
      return model_.selectedZoom().has_value();
    case K::speed:
      return model_.selectedSpeedSpan().has_value();
    case K::webcam:
      return model_.selectedWebcamSpan().has_value();
    case K::keys:
      return model_.selectedKeySpan().has_value();
    case K::audio:
      return model_.selectedAudio() && model_.selectedAudio()->kind == lane_.audioKind &&
             model_.selectedAudioSpan().has_value();
  }
  return false;
}

void LaneBlockActions::refresh() {
  const LaneTitles titles = prefixes(lane_, trackName_);
  const QString close = QStringLiteral(")");
  add_->setTitle(titles.add + shortcuts_.combo(EditableShortcut::addBlock).displayText() + close);
  split_->setTitle(titles.split + shortcuts_.combo(EditableShortcut::splitBlock).displayText() +
                   close);
  remove_->setTitle(titles.remove + shortcuts_.combo(EditableShortcut::deleteBlock).displayText() +
                    close);

  const double t = model_.currentTime();
  const std::vector<LaneBlock> tested = testedBlocks();
  const bool inside = std::any_of(tested.begin(), tested.end(), [t](const LaneBlock& block) {
    return block.start <= t && t < block.end;
  });
  add_->setEnabledState(!inside);
  split_->setEnabledState(hasSplittableSpan(tested, t), splitBlockHint());
  remove_->setEnabledState(hasSelection());
}

}  // namespace brimlet
