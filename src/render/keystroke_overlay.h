#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "model/keystroke_style.h"
#include "render/engine/image.h"
#include "render/placed_image.h"
#include "render/render_settings.h"

namespace brimlet {

// Draws key texts as pills of the keystroke look and places them on the output frame. Shared
// between the threads that render one plan: everything but the pill cache is fixed after
// construction, and the cache has a lock of its own. Needs a QGuiApplication for its fonts.
class KeystrokeOverlay {
 public:
  // The cache is emptied before a store when it holds more than this many pills.
  static constexpr std::size_t cacheLimit = 400;

  KeystrokeOverlay(const KeystrokeStyle& style, const RenderSettings& settings);
  KeystrokeOverlay(const KeystrokeOverlay&) = delete;
  KeystrokeOverlay& operator=(const KeystrokeOverlay&) = delete;

  // The pill of `text` (UTF-8) at its place, faded by `opacity` when below 1; none when no pill
  // can be drawn.
  std::optional<PlacedImage> image(const std::string& text, double opacity) const;
  // The pill from the cache, or newly drawn and stored; unplaced.
  std::optional<engine::Image> cachedGlyph(const std::string& text) const;
  // Draws the pill: the text with padding, over a rounded background.
  std::optional<engine::Image> makeGlyph(const std::string& text) const;

  std::size_t cachedCount() const;

  const KeystrokeStyle style;
  const QSizeF canvas;
  const double fontSize;
  const double spacing;
  const QFont font;

 private:
  // `font` as text: each drawing makes its own QFont from it, because a QFont's engine cache is
  // not safe to share between threads that draw at once.
  const QString fontDescription_;
  mutable std::mutex cacheLock_;  // guards cache_
  mutable std::unordered_map<std::string, engine::Image> cache_;
};

}  // namespace brimlet
