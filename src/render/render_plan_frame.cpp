#include <algorithm>
#include <cmath>

#include "model/time_map.h"
#include "model/webcam_look.h"
#include "render/engine/composite.h"
#include "render/render_plan.h"

namespace brimlet {
namespace {

constexpr double kRippleDuration = 0.55;
constexpr double kIdleFadeOut = 0.4;
constexpr double kIdleFadeIn = 0.15;
constexpr double kWebcamFade = 0.25;
// Beyond this many frame durations between two output frames there is no motion blur.
constexpr double kBlurReach = 8.5;

}  // namespace

std::optional<CameraSample> RenderPlan::previousSample(double t) const {
  if (!(settings_->motionBlur > 0) || !(t > 0)) return std::nullopt;
  const double frameDuration = 1.0 / static_cast<double>(settings_->frameRate);
  const TimeMap map(edit_.speedSpans, meta_.duration);
  const double previous = map.sourceTime(std::max(0.0, map.outputTime(t) - frameDuration));
  if (!(t - previous <= kBlurReach * frameDuration)) return std::nullopt;
  return path_->sample(previous);
}

std::optional<std::int64_t> RenderPlan::cursorId(double t) const {
  const auto& changes = timeline_->cursorChanges;
  if (changes.empty()) return std::nullopt;
  if (t < timeline_->cursorTimes.front()) return changes.front().id;
  return changes[EventTimeline::lastIndex(timeline_->cursorTimes, t)].id;
}

RenderPlan::CursorEffects RenderPlan::cursorEffects(double t) const {
  CursorEffects effects;
  if (!edit_.cursor) return effects;
  const CursorStyle& look = *edit_.cursor;

  if (look.hidesWhenIdle) {
    const double delay = std::clamp(look.idleDelay, 0.5, 10.0);
    const std::vector<double>& times = timeline_->positionTimes;
    double last = 0, before = 0;
    if (!times.empty() && t >= times.front()) {
      const std::size_t i = EventTimeline::lastIndex(times, t);
      last = times[i];
      before = i > 0 ? times[i - 1] : 0;
    }
    double opacity = 1 - (t - last - delay) / kIdleFadeOut;
    // Back from a rest longer than the delay: the cursor fades in again.
    if (last - before > delay) opacity = std::min(opacity, (t - last) / kIdleFadeIn);
    effects.cursorOpacity = std::clamp(opacity, 0.0, 1.0);
  }

  if (look.ripple) {
    for (const EventTimeline::Click& click : clicks_) {
      if (click.t <= t && t < click.t + kRippleDuration) {
        effects.ripples.push_back({click.point, (t - click.t) / kRippleDuration});
      }
    }
  }
  return effects;
}

std::optional<PlacedImage> RenderPlan::webcamOverlay(const engine::Image& webcam, double t) const {
  if (!bubble_) return std::nullopt;
  const WebcamBubble* shown = &*bubble_;
  std::shared_ptr<const WebcamBubble> own;
  double opacity = 1;
  if (edit_.webcamSpans) {
    const WebcamStyle shared = edit_.webcam.value_or(defaultWebcamStyle());
    const auto look = webcamLookAt(*edit_.webcamSpans, shared, t, meta_.duration, kWebcamFade);
    if (!look) return std::nullopt;
    opacity = look->opacity;
    // A block that overrides part of the look has a bubble of its own.
    const WebcamStyle style = resolvedWebcamStyle(look->span, shared);
    if (style != shared) own = spanBubbles_->bubbleFor(style);
    if (own) shown = own.get();
  }
  if (!(opacity > 0)) return std::nullopt;
  PlacedImage image = shown->render(webcam);
  if (opacity < 1) engine::fade(image.image, opacity);
  return image;
}

std::optional<PlacedImage> RenderPlan::keystrokeOverlay(double t) const {
  if (!keyOverlay_) return std::nullopt;
  if (edit_.keySpans) {
    const bool covered =
        std::any_of(edit_.keySpans->begin(), edit_.keySpans->end(),
                    [t](const KeySpan& span) { return span.start <= t && t < span.end; });
    if (!covered) return std::nullopt;
  }
  const auto shown = keystrokes_->text(t);
  if (!shown || !(shown->opacity > 0)) return std::nullopt;
  return keyOverlay_->image(shown->text, shown->opacity);
}

engine::Image RenderPlan::render(const ScreenPicture& screen, const engine::Image& webcam,
                                 double t) const {
  const CursorEffects effects = cursorEffects(t);
  engine::Image frame = compositor_->render(screen, cursorId(t), effects.ripples, previousSample(t),
                                            path_->sample(t), effects.cursorOpacity);
  if (!webcam.isNull()) {
    if (auto overlay = webcamOverlay(webcam, t)) {
      engine::compositeOver(overlay->image, frame, {.at = overlay->at});
    }
  }
  if (auto overlay = keystrokeOverlay(t)) {
    engine::compositeOver(overlay->image, frame, {.at = overlay->at});
  }
  return frame;
}

}  // namespace brimlet
