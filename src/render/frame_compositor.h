#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTransform>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "model/cursor_image_info.h"
#include "model/frame_style.h"
#include "model/recording_meta.h"
#include "render/camera_path.h"
#include "render/cursor_art.h"
#include "render/engine/image.h"
#include "render/frame_layout.h"
#include "render/render_settings.h"
#include "render/screen_picture.h"

namespace brimlet {

// One captured cursor picture with what cursors.json says about it.
struct CursorImage {
  engine::Image image;
  CursorImageInfo info;
  bool operator==(const CursorImage&) const = default;
};

// The captured cursor pictures by cursor id.
using CursorImages = std::map<std::int64_t, CursorImage>;

// A click ripple: where the click was, in source coordinates, and how far its ring has grown,
// from 0 at the click to just under 1.
struct ClickRipple {
  QPointF point;
  double progress = 0;
  bool operator==(const ClickRipple&) const = default;
};

// A small picture laid over the composed screen before the camera moves it: `rect` is where the
// whole image lands, in canvas coordinates (origin bottom-left, y upwards).
struct Sprite {
  engine::Image image;
  QRectF rect;
  double opacity = 1;
  bool operator==(const Sprite&) const = default;
};

// A directional blur in canvas terms: `radius` pixels to either side along `angle` (radians
// from +x towards +y, y upwards).
struct DirectionalBlur {
  double radius = 0;
  double angle = 0;
  bool operator==(const DirectionalBlur&) const = default;
};

// The blurs of a moving camera between two output frames; each is absent when it would move
// pixels by 1 or less. `zoomCenter` is the canvas centre, in canvas coordinates.
struct CameraBlur {
  std::optional<DirectionalBlur> motion;
  std::optional<double> zoomAmount;
  QPointF zoomCenter;
  bool any() const { return motion || zoomAmount; }
  bool operator==(const CameraBlur&) const = default;
};

// Turns one screen frame into one output frame: the screen in its rounded rectangle on the
// background with its shadow, click ripples, press highlight and cursor, all moved and zoomed by
// the virtual camera, with motion blur when the look asks for it.
//
// Immutable after construction, so render() may run on any thread and on several at once;
// copies share their images. The background with its blurred shadow and every cursor picture are
// drawn once here; a frame draws each layer straight into the output through the camera, one
// resampling pass per layer.
class FrameCompositor {
 public:
  FrameCompositor(const RenderSettings& settings, const RecordingMeta& meta,
                  std::shared_ptr<const CursorImages> cursors);

  // The output frame, outputWidth x outputHeight, in raster order (row 0 is the canvas's top).
  // `screen` is the source frame in any size; a null screen leaves only the background.
  engine::Image render(const ScreenPicture& screen, std::optional<std::int64_t> cursorId,
                       const std::vector<ClickRipple>& ripples,
                       const std::optional<CameraSample>& previous, const CameraSample& current,
                       double cursorOpacity) const;

  // The fill over `rect` (canvas coordinates, whole pixels), in raster order: row 0 lies along
  // rect's top edge. An image that cannot be used gives the first gradient preset.
  static engine::Image makeBackground(const FrameStyle::Fill& fill,
                                      const std::optional<std::filesystem::path>& imageFolder,
                                      QRect rect);

  // The ripples, press highlight and cursor of one frame, before the camera moves them.
  std::vector<Sprite> rippleSprites(const std::vector<ClickRipple>& ripples) const;
  std::optional<Sprite> pressHighlight(const CameraSample& sample, double cursorOpacity) const;
  std::optional<Sprite> drawCursor(std::optional<std::int64_t> cursorId,
                                   const CameraSample& sample) const;

  // The camera of a sample, mapping canvas to canvas.
  QTransform cameraTransform(const CameraSample& sample) const;
  // The cursor's smear along its own movement, in picture pixels (before the camera zooms).
  std::optional<DirectionalBlur> cursorMotionBlur(const CameraSample& previous,
                                                  const CameraSample& current) const;
  // The picture's smear along the camera's movement and zoom change.
  CameraBlur cameraBlur(const CameraSample& previous, const CameraSample& current) const;
  // The largest blur, 20 pixels on an output whose shorter side is 1080.
  double blurCap() const;

  // Canvas points per screen point of the cursor and its effects.
  double cursorUnit() const;

  const FrameLayout& layout() const { return layout_; }
  const RenderSettings& settings() const { return settings_; }
  double pointPixelScale() const { return pointPixelScale_; }
  // The fill over `backgroundRect` (layout.world widened to whole pixels) with the screen's
  // shadow, in raster order.
  const engine::Image& background() const { return background_; }
  QRect backgroundRect() const { return backgroundRect_; }
  // The screen's corner radius in canvas pixels.
  double cornerRadius() const { return cornerRadius_; }
  const std::shared_ptr<const CursorImages>& cursors() const { return cursors_; }
  const std::optional<CursorArt::Shape>& drawnCursor() const { return drawnCursor_; }
  const std::optional<engine::Image>& rippleImage() const { return rippleImage_; }
  const std::optional<engine::Image>& highlightImage() const { return highlightImage_; }

 private:
  void drawPicture(engine::Image& target, QPoint origin, const QTransform& camera,
                   const ScreenPicture& screen, double zoom) const;

  FrameLayout layout_;
  RenderSettings settings_;
  double pointPixelScale_ = 1;
  engine::Image background_;
  QRect backgroundRect_;
  double cornerRadius_ = 0;
  std::shared_ptr<const CursorImages> cursors_;
  std::optional<CursorArt::Shape> drawnCursor_;
  std::optional<engine::Image> rippleImage_;
  std::optional<engine::Image> highlightImage_;
};

}  // namespace brimlet
