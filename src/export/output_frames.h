#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>

#include "export/exporter.h"
#include "media/video_frames.h"
#include "model/time_map.h"
#include "render/engine/image.h"

namespace brimlet {

class RenderPlan;

// The frame source of one export: how many output frames there are, which
// source moment each shows, and the pictures and composition of each.
// Reading is sequential (pictures() in rising order, on one thread);
// compose() only reads the immutable plan, so several threads may compose
// different frames at once.
class Exporter::OutputFrames {
 public:
  // What output frame `index` is composed from: the screen picture and the
  // webcam picture, if any, at source time `time`.
  struct Pictures {
    std::int64_t index = 0;
    double time = 0;
    QImage screen;
    std::optional<QImage> webcam;
  };

  // Opens recording.mov (ends held) and, when the take has a webcam track
  // and the plan a webcam bubble, webcam.mov (ends not held, at the track's
  // offset). Throws ExportError::noVideoTrack when recording.mov has no
  // video, and what VideoFrames::open throws. A webcam.mov without video
  // gives frames without webcam pictures.
  OutputFrames(std::shared_ptr<const RenderPlan> plan, const RecordingBundle& bundle);
  // Cancels reading.
  ~OutputFrames();
  OutputFrames(const OutputFrames&) = delete;
  OutputFrames& operator=(const OutputFrames&) = delete;

  std::int64_t count() const { return count_; }
  const RenderPlan& plan() const { return *plan_; }
  const TimeMap& map() const { return map_; }
  // The output time of the kept range's start.
  double outputStart() const { return outputStart_; }
  double frameRate() const { return frameRate_; }
  bool hasWebcam() const { return webcam_ != nullptr; }

  double sourceTime(std::int64_t index) const {
    return sourceTime(map_, outputStart_, frameRate_, index);
  }
  // The pictures of frame `index`; indices must not go down. Throws what
  // the readers throw, and ExportError::failed("the video has no frames")
  // when there is no screen picture.
  Pictures pictures(std::int64_t index);
  // The output frame, of the canvas size, opaque premultiplied RGBA.
  engine::Image compose(const Pictures& pictures) const;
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
  TimeMap map_;
  double outputStart_ = 0;
  double frameRate_ = 60;
  std::int64_t count_ = 1;
  std::unique_ptr<VideoFrames> screen_;
  std::unique_ptr<VideoFrames> webcam_;
};

}  // namespace brimlet
