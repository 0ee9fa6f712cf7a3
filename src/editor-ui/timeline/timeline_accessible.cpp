#include "editor-ui/timeline/timeline_accessible.h"

#include "editor-ui/timecode.h"
#include "editor-ui/timeline/editor_timeline.h"
#include "editor-ui/timeline/timeline_blocks.h"
#include "editor-ui/timeline/timeline_interaction.h"
#include "editor-ui/timeline/timeline_trim.h"
#include "editor/preview_model.h"

namespace brimlet {

namespace {

using Kind = TimelineElementKey::Kind;

QAccessibleInterface* timelineFactory(const QString&, QObject* object) {
  if (auto* timeline = qobject_cast<EditorTimeline*>(object)) {
    return new TimelineAccessible(timeline);
  }
  return nullptr;
}

std::optional<TimelineBlock> findBlock(const EditorTimeline& timeline,
                                       const TimelineElementKey& key) {
  for (TimelineBlock& block : timelineBlocks(timeline.model(), timeline.currentLayout())) {
    if (block.lane == key.lane && block.id == key.id) return std::move(block);
  }
  return std::nullopt;
}

TrimRange trimRange(const PreviewModel& model) {
  return model.edit().trimRange(std::max(0.0, model.duration()));
}

}  // namespace

TimelineAccessible::TimelineAccessible(EditorTimeline* timeline)
    : QAccessibleWidget(timeline, QAccessible::Client) {}

TimelineAccessible::~TimelineAccessible() {
  for (const auto& [key, id] : elements_) QAccessible::deleteAccessibleInterface(id);
}

void TimelineAccessible::install() {
  static const bool installed = [] {
    QAccessible::installFactory(timelineFactory);
    return true;
  }();
  (void)installed;
}

std::vector<TimelineElementKey> TimelineAccessible::keys() const {
  const auto* timeline = static_cast<const EditorTimeline*>(widget());
  std::vector<TimelineElementKey> keys{{Kind::trimStart, {}, {}}, {Kind::trimEnd, {}, {}}};
  for (const AudioTrack::Kind kind : timeline->model().audioKinds()) {
    keys.push_back({Kind::audioLane, PreviewLane::audio(kind), {}});
  }
  for (const TimelineBlock& block : timelineBlocks(timeline->model(), timeline->currentLayout())) {
    keys.push_back({Kind::block, block.lane, block.id});
  }
  return keys;
}

QAccessibleInterface* TimelineAccessible::element(const TimelineElementKey& key) const {
  for (const auto& [known, id] : elements_) {
    if (known == key) return QAccessible::accessibleInterface(id);
  }
  auto* made = new TimelineAccessibleElement(static_cast<EditorTimeline*>(widget()), key);
  elements_.emplace_back(key, QAccessible::registerAccessibleInterface(made));
  return made;
}

int TimelineAccessible::childCount() const { return int(keys().size()); }

QAccessibleInterface* TimelineAccessible::child(int index) const {
  const std::vector<TimelineElementKey> all = keys();
  if (index < 0 || index >= int(all.size())) return nullptr;
  return element(all[std::size_t(index)]);
}

int TimelineAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const auto* element = dynamic_cast<const TimelineAccessibleElement*>(child);
  if (element == nullptr) return -1;
  const std::vector<TimelineElementKey> all = keys();
  const auto found = std::find(all.begin(), all.end(), element->key());
  return found == all.end() ? -1 : int(found - all.begin());
}

QAccessibleInterface* TimelineAccessible::childAt(int x, int y) const {
  // Blocks and handles lie over the lanes, so the last hit wins.
  QAccessibleInterface* hit = nullptr;
  for (const TimelineElementKey& key : keys()) {
    QAccessibleInterface* candidate = element(key);
    if (candidate->rect().contains(x, y)) hit = candidate;
  }
  return hit;
}

bool TimelineAccessibleElement::isValid() const {
  return !timeline_.isNull() && viewRect().has_value();
}

QWindow* TimelineAccessibleElement::window() const {
  QAccessibleInterface* owner = parent();
  return owner != nullptr ? owner->window() : nullptr;
}

QAccessibleInterface* TimelineAccessibleElement::parent() const {
  return timeline_.isNull() ? nullptr : QAccessible::queryAccessibleInterface(timeline_.data());
}

bool TimelineAccessibleElement::isHandle() const {
  return key_.kind == Kind::trimStart || key_.kind == Kind::trimEnd;
}

std::optional<QRectF> TimelineAccessibleElement::viewRect() const {
  if (timeline_.isNull()) return std::nullopt;
  const TimelineScene scene = timeline_->currentScene();
  const TimelineLayout& layout = scene.layout;
  const QPointF lanes(TimelineLayout::lanesX(), 0);
  switch (key_.kind) {
    case Kind::trimStart:
    case Kind::trimEnd: {
      const TrimGeometry& trim = scene.trim;
      return (key_.kind == Kind::trimStart ? trim.startHandle : trim.endHandle).translated(lanes);
    }
    case Kind::audioLane:
      if (const TimelineLayout::Row* row = layout.laneRow(key_.lane)) {
        return layout.laneRect(*row).translated(lanes);
      }
      return std::nullopt;
    case Kind::block:
      if (const std::optional<TimelineBlock> block = findBlock(*timeline_, key_)) {
        return block->rect.translated(lanes);
      }
      return std::nullopt;
  }
  return std::nullopt;
}

QString TimelineAccessibleElement::text(QAccessible::Text type) const {
  if (timeline_.isNull()) return {};
  const bool name = type == QAccessible::Name;
  const bool value = type == QAccessible::Value;
  if (!name && !value) return {};
  switch (key_.kind) {
    case Kind::trimStart:
      return name ? QStringLiteral("Trim start")
                  : formatTimecode(trimRange(timeline_->model()).start);
    case Kind::trimEnd:
      return name ? QStringLiteral("Trim end") : formatTimecode(trimRange(timeline_->model()).end);
    case Kind::audioLane:
      return name ? laneHeader(key_.lane).text + QStringLiteral(" sound") : QString();
    case Kind::block:
      if (const std::optional<TimelineBlock> block = findBlock(*timeline_, key_)) {
        return name ? block->name : block->valueText();
      }
      return {};
  }
  return {};
}

QRect TimelineAccessibleElement::rect() const {
  const std::optional<QRectF> place = viewRect();
  if (!place) return {};
  const QRect local = place->toAlignedRect();
  return {timeline_->mapToGlobal(local.topLeft()), local.size()};
}

QAccessible::Role TimelineAccessibleElement::role() const {
  switch (key_.kind) {
    case Kind::trimStart:
    case Kind::trimEnd:
      return QAccessible::Slider;
    case Kind::audioLane:
      return QAccessible::Grouping;
    case Kind::block:
      return QAccessible::Button;
  }
  return QAccessible::NoRole;
}

QAccessible::State TimelineAccessibleElement::state() const {
  QAccessible::State state;
  if (!isValid()) {
    state.invalid = true;
    return state;
  }
  if (key_.kind == Kind::block) {
    state.selectable = true;
    state.selected = findBlock(*timeline_, key_)->selected;
  }
  return state;
}

void* TimelineAccessibleElement::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::ValueInterface && isHandle()) {
    return static_cast<QAccessibleValueInterface*>(this);
  }
  if (type == QAccessible::ActionInterface && (isHandle() || key_.kind == Kind::block)) {
    return static_cast<QAccessibleActionInterface*>(this);
  }
  return nullptr;
}

QVariant TimelineAccessibleElement::currentValue() const {
  if (timeline_.isNull() || !isHandle()) return {};
  const TrimRange range = trimRange(timeline_->model());
  return key_.kind == Kind::trimStart ? range.start : range.end;
}

QVariant TimelineAccessibleElement::maximumValue() const {
  if (timeline_.isNull() || !isHandle()) return {};
  return std::max(0.0, timeline_->model().duration());
}

QVariant TimelineAccessibleElement::minimumValue() const {
  return isHandle() ? QVariant(0.0) : QVariant();
}

QVariant TimelineAccessibleElement::minimumStepSize() const {
  return isHandle() ? QVariant(TrimGeometry::adjustmentStep) : QVariant();
}

QStringList TimelineAccessibleElement::actionNames() const {
  if (isHandle()) return {increaseAction(), decreaseAction()};
  if (key_.kind == Kind::block) return {pressAction()};
  return {};
}

void TimelineAccessibleElement::doAction(const QString& actionName) {
  if (!isValid()) return;
  PreviewModel& model = timeline_->model();
  if (isHandle() && (actionName == increaseAction() || actionName == decreaseAction())) {
    TimelineInteraction::adjustTrimHandle(model,
                                          key_.kind == Kind::trimStart
                                              ? TimelineInteraction::TrimHandle::start
                                              : TimelineInteraction::TrimHandle::end,
                                          actionName == increaseAction());
  } else if (key_.kind == Kind::block && actionName == pressAction()) {
    TimelineInteraction::selectBlock(model, key_.lane, key_.id);
  }
}

}  // namespace brimlet
