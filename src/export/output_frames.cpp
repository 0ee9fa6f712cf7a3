#include "export/output_frames.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "export/export_error.h"
#include "render/render_plan.h"

namespace brimlet {

Exporter::OutputFrames::OutputFrames(std::shared_ptr<const RenderPlan> plan,
                                     const RecordingBundle& bundle)
    : plan_(std::move(plan)),
      settings_(*plan_->settings()),
      map_(plan_->edit().speedSpans, plan_->meta().duration) {
  const TrimRange kept = plan_->trimRange();
  outputStart_ = map_.outputTime(kept.start);
  count_ = frameCount(map_, kept, frameRate());
  screen_ = VideoFrames::open(bundle.screenVideoFile(), true, 0);
  if (!screen_) throw ExportError::noVideoTrack();
  if (plan_->meta().webcam && plan_->bubble()) {
    webcam_ = VideoFrames::open(bundle.webcamVideoFile(), false, plan_->meta().webcam->offset);
  }
}

Exporter::OutputFrames::~OutputFrames() { cancelReading(); }

ExportPictures Exporter::OutputFrames::pictures(std::int64_t index) {
  ExportPictures pictures;
  pictures.index = index;
  pictures.time = sourceTime(index);
  std::optional<ScreenPicture> screen = screen_->picture(pictures.time);
  if (!screen) throw ExportError::failed("the video has no frames");
  pictures.screen = std::move(*screen);
  if (webcam_) pictures.webcam = webcam_->frame(pictures.time);
  return pictures;
}

engine::Image Exporter::OutputFrames::compose(const ExportPictures& pictures) const {
  const engine::Image webcam =
      pictures.webcam ? engine::Image::fromQImage(*pictures.webcam) : engine::Image();
  return plan_->render(pictures.screen, webcam, pictures.time);
}

void Exporter::OutputFrames::cancelReading() {
  if (screen_) screen_->cancelReading();
  if (webcam_) webcam_->cancelReading();
}

std::int64_t Exporter::OutputFrames::frameCount(const TimeMap& map, TrimRange kept, double fps) {
  const double length = map.outputLength(kept.start, kept.end);
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(fps * length)));
}

double Exporter::OutputFrames::sourceTime(const TimeMap& map, double outputStart, double fps,
                                          std::int64_t index) {
  return map.sourceTime(static_cast<double>(index) / fps + outputStart);
}

}  // namespace brimlet
