#pragma once

// Small frames for the compositor and render plan tests: an 800 x 450 output whose screen
// rectangle shows a 400 x 290 source at exactly one output pixel per source pixel.

#include <QRect>
#include <cstdint>

#include "model/recording_meta.h"
#include "render/camera_path.h"
#include "render/engine/image.h"
#include "render/render_settings.h"

namespace brimlet::compositor_testing {

constexpr int kSourceWidth = 400;
constexpr int kSourceHeight = 290;
// Where the source lands: padding 0.1 of 800 leaves 290 rows, and 400 columns fit.
inline const QRect kScreenRaster(200, 80, 400, 290);

inline RenderSettings smallSettings() {
  RenderSettings settings = RenderSettings::forFormat(OutputFormat::gif, true);
  FrameStyle frame;
  frame.fill = FrameStyle::Fill::color(RGBColor(0, 0.5, 0));
  frame.padding = 0.1;
  frame.cornerRadius = 24;  // 10 pixels on this output
  frame.shadow = 0;
  settings.applyFrameStyle(frame, std::nullopt);
  return settings;
}

inline RecordingMeta smallMeta(double duration = 4) {
  RecordingMeta meta;
  meta.videoWidth = kSourceWidth;
  meta.videoHeight = kSourceHeight;
  meta.captureRect = {0, 0, kSourceWidth, kSourceHeight};
  meta.pointPixelScale = 1;
  meta.duration = duration;
  return meta;
}

// A source frame where every pixel differs from its neighbours.
inline engine::Image patternedSource(int width = kSourceWidth, int height = kSourceHeight) {
  engine::Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.setPixel(
          x, y,
          {static_cast<std::uint8_t>(x * 7 % 256), static_cast<std::uint8_t>(y * 5 % 256),
           static_cast<std::uint8_t>((x + y) * 3 % 256), 255});
    }
  }
  return image;
}

// The camera at rest: no zoom, centred on the source.
inline CameraSample restingCamera(QPointF cursor = {100, 100}, double press = 0) {
  return CameraSample{QPointF(kSourceWidth / 2.0, kSourceHeight / 2.0), 1, cursor, press};
}

inline int difference(engine::Pixel a, engine::Pixel b) {
  return std::max(
      {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

// The smallest rectangle holding every pixel that differs between two frames of one size.
inline QRect changedArea(const engine::Image& a, const engine::Image& b) {
  QRect area;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) area |= QRect(x, y, 1, 1);
    }
  }
  return area;
}

}  // namespace brimlet::compositor_testing
