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
  plan.bundleFolder = bundle.folder;

  // Without edit.json the take renders as recorded: the empty edit.
  plan.edit = edit ? *edit : RecordingEdit::readEditOrNone(bundle).value_or(RecordingEdit{});
  plan.meta = bundle.readMeta();
  EventLog log = bundle.readEvents();
  plan.timeline = std::make_shared<const EventTimeline>(plan.meta, std::move(log.events));
  plan.settings = std::make_shared<const RenderSettings>(
      RenderSettings::forEdit(plan.edit, highQualityScaling, bundle.folder));
  plan.automaticSegments = std::make_shared<const std::vector<ZoomSegment>>(
      ZoomPlanner::plan(*plan.timeline, ZoomPlanner::Parameters(), plan.meta.duration));
  plan.buildSegments();
  plan.cursors = std::make_shared<const CursorImages>(loadCursors(bundle));
  plan.compositor =
      std::make_shared<const FrameCompositor>(*plan.settings, plan.meta, plan.cursors);
  plan.buildPath();
  plan.buildBubbles();
  plan.hasKeyPresses =
      std::any_of(plan.timeline->events.begin(), plan.timeline->events.end(),
                  [](const InputEvent& event) { return event.kind == InputEvent::Kind::keyDown; });
  plan.clicks = plan.timeline->clicks();
  plan.buildKeystrokes();
  plan.buildKeyOverlay();
  return plan;
}

void RenderPlan::buildSegments() {
  segments = edit.zooms ? normalizeSpans(*edit.zooms, meta.duration) : *automaticSegments;
}

void RenderPlan::buildPath() {
  path = std::make_shared<const CameraPath>(
      *timeline, segments, static_cast<int>(settings->frameRate), compositor->layout,
      CameraPath::Parameters(), meta.duration, settings->zoomScale);
}

void RenderPlan::buildBubbles() {
  bubble = WebcamBubble::make(edit.webcam.value_or(defaultWebcamStyle()), *settings);
  spanBubbles = std::make_shared<const WebcamBubbleCache>(settings);
}

void RenderPlan::buildKeystrokes() {
  keystrokes = edit.keys ? std::make_shared<const KeystrokeTimeline>(
                               timeline->events, keystrokeDuration(*edit.keys), 0)
                         : std::make_shared<const KeystrokeTimeline>();
}

void RenderPlan::buildKeyOverlay() {
  keyOverlay = edit.keys && !edit.keys->hidden
                   ? std::make_shared<const KeystrokeOverlay>(*edit.keys, *settings)
                   : nullptr;
}

RenderPlan RenderPlan::applyingEdit(const RecordingEdit& newEdit) const {
  RenderPlan plan = *this;
  plan.edit = newEdit;
  const RecordingEdit& old = edit;

  const bool formatChanged =
      old.format.value_or(OutputFormat::wide) != newEdit.format.value_or(OutputFormat::wide);
  const bool lookChanged = frameLook(old) != frameLook(newEdit) ||
                           cursorLook(old) != cursorLook(newEdit) ||
                           old.motionBlur != newEdit.motionBlur;
  const bool zoomAmountChanged = old.zoomAmount != newEdit.zoomAmount;
  const bool paddingChanged = effectivePadding(old) != effectivePadding(newEdit);

  if (formatChanged || lookChanged || zoomAmountChanged) {
    plan.settings = std::make_shared<const RenderSettings>(
        RenderSettings::forEdit(newEdit, settings->highQualityScaling, bundleFolder));
  }
  if (formatChanged || lookChanged) {
    plan.compositor = std::make_shared<const FrameCompositor>(*plan.settings, meta, cursors);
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
  if (pathStale || plan.segments != segments) plan.buildPath();
  return plan;
}

RenderPlan RenderPlan::scaledTo(std::int64_t width, std::int64_t height) const {
  width = std::max<std::int64_t>(width, 1);
  height = std::max<std::int64_t>(height, 1);
  if (width == settings->outputWidth && height == settings->outputHeight) return *this;
  RenderPlan plan = *this;
  RenderSettings scaled = *settings;
  scaled.outputWidth = width;
  scaled.outputHeight = height;
  plan.settings = std::make_shared<const RenderSettings>(std::move(scaled));
  plan.compositor = std::make_shared<const FrameCompositor>(*plan.settings, meta, cursors);
  plan.buildPath();
  plan.buildBubbles();
  plan.buildKeyOverlay();
  return plan;
}

TrimRange RenderPlan::trimRange() const { return edit.trimRange(meta.duration); }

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
