#include "render/render_plan.h"

#include <algorithm>
#include <system_error>

#include "model/file_names.h"
#include "model/time_span.h"
#include "model/webcam_look.h"
#include "platform/regular_file.h"
#include "render/zoom_planner.h"

namespace brimlet {
namespace {

double keystrokeDuration(const KeystrokeStyle& keys) { return std::clamp(keys.duration, 0.5, 4.0); }

double effectivePadding(const RecordingEdit& edit) {
  if (!edit.frame) return 0.07;
  if (edit.frame->fill.kind() == FrameStyle::Fill::Kind::none) return 0;
  return edit.frame->padding;
}

// The looks in force, the defaults standing in for absent ones.
const FrameStyle& frameLook(const RecordingEdit& edit) {
  static const FrameStyle defaults;
  return edit.frame ? *edit.frame : defaults;
}
const CursorStyle& cursorLook(const RecordingEdit& edit) {
  static const CursorStyle defaults;
  return edit.cursor ? *edit.cursor : defaults;
}

}  // namespace

RenderPlan RenderPlan::make(const RecordingBundle& bundle, bool highQualityScaling,
                            const std::optional<RecordingEdit>& edit) {
  RenderPlan plan;
  plan.bundleFolder_ = bundle.folder;

  // Without edit.json the take renders as recorded: the empty edit.
  plan.edit_ = edit ? *edit : RecordingEdit::readEditOrNone(bundle).value_or(RecordingEdit{});
  plan.meta_ = bundle.readMeta();
  EventLog log = bundle.readEvents();
  plan.timeline_ = std::make_shared<const EventTimeline>(plan.meta_, std::move(log.events));
  plan.settings_ = std::make_shared<const RenderSettings>(
      RenderSettings::forEdit(plan.edit_, highQualityScaling, bundle.folder));
  plan.automaticSegments_ = std::make_shared<const std::vector<ZoomSegment>>(
      ZoomPlanner::plan(*plan.timeline_, ZoomPlanner::Parameters(), plan.meta_.duration));
  plan.buildSegments();
  plan.cursors_ = std::make_shared<const CursorImages>(loadCursors(bundle));
  plan.compositor_ =
      std::make_shared<const FrameCompositor>(*plan.settings_, plan.meta_, plan.cursors_);
  plan.buildPath();
  plan.buildBubbles();
  plan.hasKeyPresses_ =
      std::any_of(plan.timeline_->events.begin(), plan.timeline_->events.end(),
                  [](const InputEvent& event) { return event.kind == InputEvent::Kind::keyDown; });
  plan.clicks_ = plan.timeline_->clicks();
  plan.buildKeystrokes();
  plan.buildKeyOverlay();
  return plan;
}

void RenderPlan::buildSegments() {
  segments_ = edit_.zooms ? normalizeSpans(*edit_.zooms, meta_.duration) : *automaticSegments_;
}

void RenderPlan::buildPath() {
  path_ = std::make_shared<const CameraPath>(
      *timeline_, segments_, static_cast<int>(settings_->frameRate), compositor_->layout(),
      CameraPath::Parameters(), meta_.duration, settings_->zoomScale);
}

void RenderPlan::buildBubbles() {
  bubble_ = WebcamBubble::make(edit_.webcam.value_or(defaultWebcamStyle()), *settings_);
  spanBubbles_ = std::make_shared<const WebcamBubbleCache>(settings_);
}

void RenderPlan::buildKeystrokes() {
  keystrokes_ = edit_.keys ? std::make_shared<const KeystrokeTimeline>(
                                 timeline_->events, keystrokeDuration(*edit_.keys), 0)
                           : std::make_shared<const KeystrokeTimeline>();
}

void RenderPlan::buildKeyOverlay() {
  keyOverlay_ = edit_.keys && !edit_.keys->hidden
                    ? std::make_shared<const KeystrokeOverlay>(*edit_.keys, *settings_)
                    : nullptr;
}

RenderPlan RenderPlan::applyingEdit(const RecordingEdit& newEdit) const {
  RenderPlan plan = *this;
  plan.edit_ = newEdit;
  const RecordingEdit& old = edit_;

  const bool formatChanged =
      old.format.value_or(OutputFormat::wide) != newEdit.format.value_or(OutputFormat::wide);
  const bool lookChanged = frameLook(old) != frameLook(newEdit) ||
                           cursorLook(old) != cursorLook(newEdit) ||
                           old.motionBlur != newEdit.motionBlur;
  const bool zoomAmountChanged = old.zoomAmount != newEdit.zoomAmount;
  const bool paddingChanged = effectivePadding(old) != effectivePadding(newEdit);

  if (formatChanged || lookChanged || zoomAmountChanged) {
    plan.settings_ = std::make_shared<const RenderSettings>(
        RenderSettings::forEdit(newEdit, settings_->highQualityScaling, bundleFolder_));
  }
  if (formatChanged || lookChanged) {
    plan.compositor_ = std::make_shared<const FrameCompositor>(*plan.settings_, meta_, cursors_);
  }
  const bool pathStale = formatChanged || zoomAmountChanged || paddingChanged;

  plan.buildBubbles();

  if (!newEdit.keys) {
    if (old.keys) plan.buildKeystrokes();
  } else if (!old.keys || keystrokeDuration(*old.keys) != keystrokeDuration(*newEdit.keys)) {
    plan.buildKeystrokes();
  }
  if (formatChanged || old.keys != newEdit.keys) plan.buildKeyOverlay();

  plan.buildSegments();
  if (pathStale || plan.segments_ != segments_) plan.buildPath();
  return plan;
}

RenderPlan RenderPlan::scaledTo(std::int64_t width, std::int64_t height) const {
  width = std::max<std::int64_t>(width, 1);
  height = std::max<std::int64_t>(height, 1);
  if (width == settings_->outputWidth && height == settings_->outputHeight) return *this;
  RenderPlan plan = *this;
  RenderSettings scaled = *settings_;
  scaled.outputWidth = width;
  scaled.outputHeight = height;
  plan.settings_ = std::make_shared<const RenderSettings>(std::move(scaled));
  plan.compositor_ = std::make_shared<const FrameCompositor>(*plan.settings_, meta_, cursors_);
  plan.buildPath();
  plan.buildBubbles();
  plan.buildKeyOverlay();
  return plan;
}

TrimRange RenderPlan::trimRange() const { return edit_.trimRange(meta_.duration); }

CursorImages RenderPlan::loadCursors(const RecordingBundle& bundle) {
  CursorImages images;
  std::vector<CursorImageInfo> list;
  try {
    list = bundle.readCursorList();
  } catch (const std::exception&) {
    return images;
  }
  for (const CursorImageInfo& info : list) {
    const auto file = fileInsideFolder(bundle.cursorsFolder(), info.file);
    if (!file) continue;
    const QImage picture =
        platform::readImageFile(*file, platform::RecordingFileLimits::cursorImageFile,
                                platform::RecordingFileLimits::cursorImagePixelMegabytes);
    if (picture.isNull()) continue;
    images.insert_or_assign(info.id, CursorImage{engine::Image::fromQImage(picture), info});
  }
  return images;
}

}  // namespace brimlet
