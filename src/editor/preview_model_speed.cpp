// The speed lane: cuts and speed-ups, and the typing speed-up.

#include <algorithm>

#include "editor/lane_rules.h"
#include "editor/preview_model.h"
#include "model/typing_detector.h"

namespace brimlet {

namespace {

// Typing runs: presses at most this far apart, lasting about this long at least.
constexpr double kTypingGap = 1;
constexpr double kTypingMinimum = 3;

}  // namespace

void PreviewModel::addSpeedSpan() {
  std::vector<SpeedSpan> spans = edit_.speedSpans.value_or(std::vector<SpeedSpan>{});
  const std::optional<QUuid> id = insertSpanAt(spans, currentTime_, duration_);
  if (!id) return;
  commitSpeedSpans(std::move(spans));
  setSelectedSpeedSpanID(id);
}

void PreviewModel::splitSpeedSpan() {
  std::vector<SpeedSpan> spans = edit_.speedSpans.value_or(std::vector<SpeedSpan>{});
  const std::optional<QUuid> id = splitSpanAt(spans, currentTime_);
  if (!id) return;
  commitSpeedSpans(std::move(spans));
  setSelectedSpeedSpanID(id);
}

void PreviewModel::deleteSpeedSpan() {
  if (!selectedSpeedSpanID_) return;
  const QUuid id = *selectedSpeedSpanID_;
  std::vector<SpeedSpan> spans = edit_.speedSpans.value_or(std::vector<SpeedSpan>{});
  spans.erase(std::remove_if(spans.begin(), spans.end(),
                             [&](const SpeedSpan& span) { return span.id == id; }),
              spans.end());
  commitSpeedSpans(std::move(spans));
  setSelectedSpeedSpanID(std::nullopt);
}

std::optional<SpeedSpan> PreviewModel::selectedSpeedSpan() const {
  if (!selectedSpeedSpanID_ || !edit_.speedSpans) return std::nullopt;
  for (const SpeedSpan& span : *edit_.speedSpans) {
    if (span.id == *selectedSpeedSpanID_) return span;
  }
  return std::nullopt;
}

void PreviewModel::setSelectedSpeed(double speed) {
  if (!selectedSpeedSpanID_ || !edit_.speedSpans) return;
  std::vector<SpeedSpan> spans = *edit_.speedSpans;
  for (SpeedSpan& span : spans) {
    if (span.id == *selectedSpeedSpanID_) {
      span.speed = speed;
      commitSpeedSpans(std::move(spans));
      return;
    }
  }
}

void PreviewModel::setSelectedSpeedMutesSound(bool on) {
  if (!selectedSpeedSpanID_ || !edit_.speedSpans) return;
  std::vector<SpeedSpan> spans = *edit_.speedSpans;
  for (SpeedSpan& span : spans) {
    if (span.id == *selectedSpeedSpanID_) {
      span.mutesSound = on ? std::nullopt : std::optional<bool>(false);
      commitSpeedSpans(std::move(spans));
      return;
    }
  }
}

void PreviewModel::commitSpeedSpans(std::vector<SpeedSpan> spans) {
  RecordingEdit edit = edit_;
  if (spans.empty()) {
    edit.speedSpans.reset();
  } else {
    edit.speedSpans = normalizeSpans(std::move(spans), duration_);
  }
  commit(edit);
}

void PreviewModel::changeSpeedSpansLive(
    const std::function<void(std::vector<SpeedSpan>&)>& change) {
  changeLive([&](RecordingEdit& edit) {
    std::vector<SpeedSpan> spans = edit.speedSpans.value_or(std::vector<SpeedSpan>{});
    change(spans);
    edit.speedSpans = spans.empty() ? std::nullopt : std::optional(std::move(spans));
  });
}

int PreviewModel::speedUpTyping() {
  std::vector<InputEvent> events;
  if (box_) events = box_->plan()->timeline()->events;
  std::vector<SpeedSpan> spans = edit_.speedSpans.value_or(std::vector<SpeedSpan>{});
  const std::vector<SpeedSpan> found =
      detectTypingSpans(events, spans, duration_, kTypingGap, kTypingMinimum);
  if (found.empty()) return 0;
  spans.insert(spans.end(), found.begin(), found.end());
  std::stable_sort(spans.begin(), spans.end(),
                   [](const SpeedSpan& a, const SpeedSpan& b) { return a.start < b.start; });
  commitSpeedSpans(std::move(spans));
  return static_cast<int>(found.size());
}

}  // namespace brimlet
