#pragma once

#include <QUuid>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "model/recording_bundle.h"
#include "model/recording_edit.h"
#include "model/recording_meta.h"
#include "model/zoom_segment.h"
#include "render/camera_path.h"
#include "render/engine/image.h"
#include "render/event_timeline.h"
#include "render/frame_compositor.h"
#include "render/keystroke_overlay.h"
#include "render/keystroke_timeline.h"
#include "render/placed_image.h"
#include "render/render_settings.h"
#include "render/webcam_bubble.h"
#include "render/webcam_bubble_cache.h"

namespace brimlet {

// Everything needed to render any frame of one recording with its edit: settings, event
// timeline, zoom plan, camera path, compositor, webcam bubbles and keystroke pieces.
//
// A finished plan never changes: any thread may render from it, several at once (the keystroke
// overlay's pill cache has its own lock). A changed edit gives a new plan that shares every piece
// whose inputs did not change; the pieces are held by shared pointers to const so that sharing is
// cheap and visible.
class RenderPlan {
 public:
  // Builds the plan of the recording folder. Throws RecordingEditError for an edit.json that is
  // read but refused; std::system_error when meta.json or events.json cannot be read;
  // JsonDecodingError when they do not decode; InvalidRecordingError for a take that cannot be
  // rendered. A missing edit.json is the empty edit. `edit`, when given, is used in place of
  // edit.json, which is then not read. Blocks while it reads and plans.
  static RenderPlan make(const RecordingBundle& bundle, bool highQualityScaling,
                         const std::optional<RecordingEdit>& edit = std::nullopt);

  // The plan for a changed edit of the same recording, rebuilding only what the change touches.
  RenderPlan applyingEdit(const RecordingEdit& newEdit) const;

  // The same frames drawn on a canvas of width x height pixels (a preview smaller than the
  // output): every size the look derives from the canvas follows it. Meant for rendering only:
  // applyingEdit on the result gives back the output size. Width and height are at least 1.
  RenderPlan scaledTo(std::int64_t width, std::int64_t height) const;

  // The kept part of the source timeline, in seconds.
  TrimRange trimRange() const;

  // The cursor pictures named by cursors/cursors.json; entries whose file is missing, not a bare
  // name or not a picture are left out, and an unreadable list gives none. Never fails.
  static CursorImages loadCursors(const RecordingBundle& bundle);

  // The look a webcam bubble takes without an edited one.
  static WebcamStyle defaultWebcamStyle() { return WebcamStyle(); }

  struct CursorEffects {
    std::vector<ClickRipple> ripples;
    double cursorOpacity = 1;
    bool operator==(const CursorEffects&) const = default;
  };

  // The output frame at source time t: `screen` is the screen video's frame for t, `webcam` the
  // webcam's, or a null image when there is none. Reads the plan only.
  engine::Image render(const ScreenPicture& screen, const engine::Image& webcam, double t) const;
  CursorEffects cursorEffects(double t) const;
  // The faded bubble at t, or none when no webcam shows.
  std::optional<PlacedImage> webcamOverlay(const engine::Image& webcam, double t) const;
  // The key text at t, or none.
  std::optional<PlacedImage> keystrokeOverlay(double t) const;
  // The camera sample one output frame before t, when motion blur is on and it is near enough.
  std::optional<CameraSample> previousSample(double t) const;
  // The id of the cursor picture showing at t.
  std::optional<std::int64_t> cursorId(double t) const;

  const RecordingMeta& meta() const { return meta_; }
  const std::shared_ptr<const RenderSettings>& settings() const { return settings_; }
  const std::shared_ptr<const EventTimeline>& timeline() const { return timeline_; }
  const std::shared_ptr<const std::vector<ZoomSegment>>& automaticSegments() const {
    return automaticSegments_;
  }
  // The zoom blocks in force.
  const std::vector<ZoomSegment>& segments() const { return segments_; }
  const RecordingEdit& edit() const { return edit_; }
  const std::shared_ptr<const CameraPath>& path() const { return path_; }
  const std::shared_ptr<const FrameCompositor>& compositor() const { return compositor_; }
  // Absent when the shared webcam look is hidden.
  const std::optional<WebcamBubble>& bubble() const { return bubble_; }
  // The bubbles of webcam blocks that override part of the shared look, made as they are drawn.
  const std::shared_ptr<const WebcamBubbleCache>& spanBubbles() const { return spanBubbles_; }
  const std::shared_ptr<const KeystrokeTimeline>& keystrokes() const { return keystrokes_; }
  // Null when the edit has no keys look or it is hidden.
  const std::shared_ptr<const KeystrokeOverlay>& keyOverlay() const { return keyOverlay_; }
  bool hasKeyPresses() const { return hasKeyPresses_; }
  const std::vector<EventTimeline::Click>& clicks() const { return clicks_; }
  const std::shared_ptr<const CursorImages>& cursors() const { return cursors_; }
  const std::filesystem::path& bundleFolder() const { return bundleFolder_; }

 private:
  RenderPlan() = default;
  void buildPath();
  void buildKeystrokes();
  void buildKeyOverlay();
  void buildSegments();
  void buildBubbles();

  RecordingMeta meta_;
  std::shared_ptr<const RenderSettings> settings_;
  std::shared_ptr<const EventTimeline> timeline_;
  std::shared_ptr<const std::vector<ZoomSegment>> automaticSegments_;
  std::vector<ZoomSegment> segments_;
  RecordingEdit edit_;
  std::shared_ptr<const CameraPath> path_;
  std::shared_ptr<const FrameCompositor> compositor_;
  std::optional<WebcamBubble> bubble_;
  std::shared_ptr<const WebcamBubbleCache> spanBubbles_;
  std::shared_ptr<const KeystrokeTimeline> keystrokes_;
  std::shared_ptr<const KeystrokeOverlay> keyOverlay_;
  bool hasKeyPresses_ = false;
  std::vector<EventTimeline::Click> clicks_;
  std::shared_ptr<const CursorImages> cursors_;
  std::filesystem::path bundleFolder_;
};

}  // namespace brimlet
