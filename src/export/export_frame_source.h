#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "render/engine/image.h"
#include "render/render_settings.h"
#include "render/screen_picture.h"

namespace brimlet {

// What output frame `index` of an export is composed from: the screen
// picture and the webcam picture, if any, at source time `time`.
struct ExportPictures {
  std::int64_t index = 0;
  double time = 0;
  ScreenPicture screen;
  std::optional<QImage> webcam;

  // What the pictures hold (two that share their pixels count twice).
  static std::size_t bytes(const ExportPictures& pictures) {
    std::size_t total = 0;
    if (const auto* rgba = std::get_if<engine::Image>(&pictures.screen)) {
      total =
          static_cast<std::size_t>(rgba->bytesPerLine()) * static_cast<std::size_t>(rgba->height());
    } else {
      total = std::get<engine::YuvImage>(pictures.screen).bytes();
    }
    if (pictures.webcam) total += static_cast<std::size_t>(pictures.webcam->sizeInBytes());
    return total;
  }
};

// What the MP4 and GIF writers take their frames from (the export's
// Exporter::OutputFrames; a test's fake). Reading is sequential: pictures()
// with rising indices on one thread. compose() only reads immutable state,
// so several threads may compose different frames at once.
class ExportFrameSource {
 public:
  virtual ~ExportFrameSource() = default;

  // Frames 0 ... count() - 1; at least 1.
  virtual std::int64_t count() const = 0;
  // Output size, frame rate and encoder settings.
  virtual const RenderSettings& settings() const = 0;
  // Throws the readers' errors.
  virtual ExportPictures pictures(std::int64_t index) = 0;
  // The output frame: outputWidth × outputHeight, opaque, premultiplied
  // RGBA. Throws when the frame cannot be composed.
  virtual engine::Image compose(const ExportPictures& pictures) const = 0;
};

}  // namespace brimlet
