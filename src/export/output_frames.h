#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>

#include "export/export_frame_source.h"
#include "export/exporter.h"
#include "export/video_frames.h"
#include "model/time_map.h"
#include "render/engine/image.h"

namespace brimlet {

class RenderPlan;

// The frame source of one export: how many output frames there are, which
// source moment each shows, and the pictures and composition of each.
class Exporter::OutputFrames : public ExportFrameSource {
 public:
  // Opens recording.mov (ends held) and, when the take has a webcam track
  // and the plan a webcam bubble, webcam.mov (ends not held, at the track's
  // offset). Throws ExportError::noVideoTrack when recording.mov has no
  // video, and what VideoFrames::open throws. A webcam.mov without video
  // gives frames without webcam pictures.
  OutputFrames(std::shared_ptr<const RenderPlan> plan, const RecordingBundle& bundle);
  // Cancels reading.
  ~OutputFrames() override;
  OutputFrames(const OutputFrames&) = delete;
  OutputFrames& operator=(const OutputFrames&) = delete;

  std::int64_t count() const override { return count_; }
  const RenderSettings& settings() const override { return settings_; }
  const RenderPlan& plan() const { return *plan_; }
  const TimeMap& map() const { return map_; }
  // The output time of the kept range's start.
  double outputStart() const { return outputStart_; }
  double frameRate() const { return static_cast<double>(settings_.frameRate); }
  bool hasWebcam() const { return webcam_ != nullptr; }

  double sourceTime(std::int64_t index) const {
    return sourceTime(map_, outputStart_, frameRate(), index);
  }
  // Indices must not go down. Throws what the readers throw, and
  // ExportError::failed("the video has no frames") when there is no screen
  // picture.
  ExportPictures pictures(std::int64_t index) override;
  engine::Image compose(const ExportPictures& pictures) const override;
  engine::Image frame(std::int64_t index) { return compose(pictures(index)); }

  void cancelReading();

  // max(1, ceil(fps × output length of the kept range)).
  static std::int64_t frameCount(const TimeMap& map, TrimRange kept, double fps);
  // The source time that output frame `index` shows: the one i / fps after
  // the kept range's start on the output timeline. Cuts are skipped, and
  // inside a sped-up stretch frames lie speed / fps apart.
  static double sourceTime(const TimeMap& map, double outputStart, double fps, std::int64_t index);

 private:
  std::shared_ptr<const RenderPlan> plan_;
  RenderSettings settings_;
  TimeMap map_;
  double outputStart_ = 0;
  std::int64_t count_ = 1;
  std::unique_ptr<VideoFrames> screen_;
  std::unique_ptr<VideoFrames> webcam_;
};

}  // namespace brimlet
