#include "render/frame_compositor.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "model/file_names.h"
#include "platform/regular_file.h"
#include "render/camera_transform.h"
#include "render/engine/blur.h"
#include "render/engine/composite.h"
#include "render/engine/paint.h"
#include "render/engine/resample.h"

namespace brimlet {
namespace {

constexpr double kHighlightAlpha = 0.25;

engine::Color opaque(const RGBColor& c) { return {c.red, c.green, c.blue, 1}; }

double lookScale(const RenderSettings& settings) {
  return static_cast<double>(std::min(settings.outputWidth, settings.outputHeight)) / 1080;
}

// The smallest rectangle of whole pixels holding `rect`.
QRect outerPixels(const QRectF& rect) {
  const auto left = static_cast<int>(std::floor(rect.left()));
  const auto top = static_cast<int>(std::floor(rect.top()));
  const auto right = static_cast<int>(std::ceil(rect.right()));
  const auto bottom = static_cast<int>(std::ceil(rect.bottom()));
  return QRect(left, top, right - left, bottom - top);
}

engine::Image gradientOver(QSize size, const RGBColor& top, const RGBColor& bottom) {
  engine::Image image(size);
  engine::linearGradient(image, image.rect(), QPointF(0, 0), opaque(top), QPointF(0, size.height()),
                         opaque(bottom));
  return image;
}

// The picture of an image fill, scaled to cover `size` and centred; none when it cannot be used.
std::optional<engine::Image> imageFill(const std::string& file,
                                       const std::optional<std::filesystem::path>& folder,
                                       QSize size) {
  if (!folder) return std::nullopt;
  const auto path = fileInsideFolder(*folder, file);
  if (!path) return std::nullopt;
  const QImage picture =
      platform::readImageFile(*path, platform::RecordingFileLimits::backgroundImageFile,
                              platform::RecordingFileLimits::backgroundImagePixelMegabytes);
  if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return std::nullopt;
  const engine::Image source = engine::Image::fromQImage(picture);
  const double s = std::max(static_cast<double>(size.width()) / source.width(),
                            static_cast<double>(size.height()) / source.height());
  engine::Image image(size);
  engine::resample(
      source, image,
      {s, s, (size.width() - source.width() * s) / 2, (size.height() - source.height() * s) / 2},
      image.rect(), engine::Filter::linear, engine::Edge::clamp);
  return image;
}

}  // namespace

FrameCompositor::FrameCompositor(const RenderSettings& settings, const RecordingMeta& meta,
                                 std::shared_ptr<const CursorImages> cursors)
    : layout_(settings,
              QSizeF(static_cast<double>(meta.videoWidth), static_cast<double>(meta.videoHeight))),
      settings_(settings),
      pointPixelScale_(meta.pointPixelScale),
      cursors_(cursors ? std::move(cursors) : std::make_shared<const CursorImages>()) {
  const CursorStyle& style = settings_.cursorStyle;
  drawnCursor_ = CursorArt::shape(style);
  const RGBColor click = style.clickColor.value_or(CursorStyle::defaultClickColor());
  if (style.ripple) rippleImage_ = CursorArt::ring(click);
  if (style.highlight) highlightImage_ = CursorArt::disc(click, kHighlightAlpha, 0);

  const double k = lookScale(settings_);
  cornerRadius_ = static_cast<float>(settings_.cornerRadius * k);

  backgroundRect_ = outerPixels(layout_.world);
  background_ = makeBackground(settings_.fill, settings_.imageFolder, backgroundRect_);

  if (settings_.shadowOpacity > 0 && !background_.isNull()) {
    // The screen rectangle in the background's raster coordinates.
    const QRectF& sr = layout_.screenRect;
    const QRectF screen(sr.left() - backgroundRect_.left(),
                        backgroundRect_.top() + backgroundRect_.height() - sr.top() - sr.height(),
                        sr.width(), sr.height());
    QPainterPath shape;
    shape.addRoundedRect(screen, cornerRadius_, cornerRadius_);
    const double sigma = settings_.shadowRadius * k * 0.5;
    // Downwards on the canvas, so along +y in raster coordinates.
    const double offset = settings_.shadowOffset * k;
    const int spread = engine::blurMargin(sigma) + static_cast<int>(std::ceil(std::abs(offset)));
    const QRect area =
        outerPixels(screen).adjusted(-spread, -spread, spread, spread) & background_.rect();
    const engine::Image shadow =
        engine::shadow(shape, {0, 0, 0, settings_.shadowOpacity}, sigma, QPointF(0, offset), area);
    engine::compositeOver(shadow, background_, {.at = area.topLeft()});
  }
}

engine::Image FrameCompositor::makeBackground(
    const FrameStyle::Fill& fill, const std::optional<std::filesystem::path>& imageFolder,
    QRect rect) {
  const QSize size = rect.size();
  if (size.isEmpty()) return {};
  using Kind = FrameStyle::Fill::Kind;
  switch (fill.kind()) {
    case Kind::gradient: {
      const auto& g = std::get<FrameStyle::Fill::GradientFill>(fill.value);
      return gradientOver(size, g.top, g.bottom);
    }
    case Kind::color:
      return engine::solid(size, opaque(std::get<FrameStyle::Fill::ColorFill>(fill.value).color));
    case Kind::none:
      return engine::solid(size, engine::Color{0, 0, 0, 1});
    case Kind::image:
      if (auto image = imageFill(std::get<FrameStyle::Fill::ImageFill>(fill.value).file,
                                 imageFolder, size)) {
        return std::move(*image);
      }
      break;
  }
  const FrameStyle::Gradient& first = FrameStyle::Gradient::presets().front();
  return gradientOver(size, first.top, first.bottom);
}

double FrameCompositor::cursorUnit() const {
  return pointPixelScale_ * layout_.screenScale * settings_.cursorScale;
}

double FrameCompositor::blurCap() const { return lookScale(settings_) * 20; }

std::vector<Sprite> FrameCompositor::rippleSprites(const std::vector<ClickRipple>& ripples) const {
  std::vector<Sprite> sprites;
  if (!rippleImage_) return sprites;
  const double u = cursorUnit();
  for (const ClickRipple& ripple : ripples) {
    const double p = ripple.progress;
    if (!(p >= 0 && p < 1)) continue;
    const double d = u * ((1 - std::pow(1 - p, 3)) * 30 + 8);
    const QPointF c = sourceToCanvas(layout_, ripple.point);
    sprites.push_back({*rippleImage_, QRectF(c.x() - d / 2, c.y() - d / 2, d, d), (1 - p) * 0.9});
  }
  return sprites;
}

std::optional<Sprite> FrameCompositor::pressHighlight(const CameraSample& sample,
                                                      double cursorOpacity) const {
  if (!highlightImage_ || sample.press <= 0.01) return std::nullopt;
  const double d = (0.4 * sample.press + 0.6) * cursorUnit() * 30;
  const QPointF c = sourceToCanvas(layout_, sample.cursor);
  return Sprite{*highlightImage_, QRectF(c.x() - d / 2, c.y() - d / 2, d, d),
                std::clamp(cursorOpacity * sample.press, 0.0, 1.0)};
}

std::optional<Sprite> FrameCompositor::drawCursor(std::optional<std::int64_t> cursorId,
                                                  const CameraSample& sample) const {
  const double f = (settings_.cursorPressedScale - 1) * sample.press + 1;
  const QPointF c = sourceToCanvas(layout_, sample.cursor);
  const double u = cursorUnit();
  if (drawnCursor_) {
    const engine::Image& image = drawnCursor_->image;
    const double s = f * u * drawnCursor_->points / 256;
    const double w = image.width(), h = image.height();
    const QPointF hot = drawnCursor_->hotSpot;
    return Sprite{image, QRectF(c.x() - hot.x() * s, c.y() - (h - hot.y()) * s, w * s, h * s)};
  }
  if (!cursorId || cursors_->empty()) return std::nullopt;
  auto entry = cursors_->find(*cursorId);
  // Any loaded picture is closer to the truth than none.
  if (entry == cursors_->end()) entry = cursors_->begin();
  const CursorImage& cursor = entry->second;
  const double w = cursor.image.width(), h = cursor.image.height();
  const CursorImageInfo& info = cursor.info;
  if (!(w > 0 && h > 0 && info.width > 0 && info.height > 0)) return std::nullopt;
  const double s = f * u * info.width / w;
  const double hx = info.hotSpotX / info.width * w;
  const double hy = info.hotSpotY / info.height * h;
  return Sprite{cursor.image, QRectF(c.x() - hx * s, c.y() - (h - hy) * s, w * s, h * s)};
}

QTransform FrameCompositor::cameraTransform(const CameraSample& sample) const {
  return brimlet::cameraTransform(layout_, sample);
}

std::optional<DirectionalBlur> FrameCompositor::cursorMotionBlur(
    const CameraSample& previous, const CameraSample& current) const {
  const QPointF d =
      sourceToCanvas(layout_, current.cursor) - sourceToCanvas(layout_, previous.cursor);
  double r = std::min(blurCap(), std::max(1.0, current.scale) * std::hypot(d.x(), d.y()) * 0.5 *
                                     settings_.motionBlur);
  // The camera enlarges the picture afterwards.
  if (current.scale > 1) r /= current.scale;
  if (!(r > 1)) return std::nullopt;
  return DirectionalBlur{r, std::atan2(d.y(), d.x())};
}

CameraBlur FrameCompositor::cameraBlur(const CameraSample& previous,
                                       const CameraSample& current) const {
  CameraBlur blur;
  blur.zoomCenter = layout_.canvas.center();
  if (!(settings_.motionBlur > 0)) return blur;
  const QTransform before = cameraTransform(previous);
  const QTransform now = cameraTransform(current);
  const QPointF m = layout_.canvas.center();
  // Where the content now in the middle of the output was shown one frame earlier.
  const QPointF q = before.map(now.inverted().map(m));
  const QPointF d = m - q;
  const double cap = blurCap();
  const double r = std::min(cap, std::hypot(d.x(), d.y()) * 0.5 * settings_.motionBlur);
  if (r > 1) blur.motion = DirectionalBlur{r, std::atan2(d.y(), d.x())};
  const double z = std::abs(std::log(std::max(1.0, current.scale) / std::max(1.0, previous.scale)));
  const double a = std::min(cap, settings_.motionBlur * layout_.canvas.width() * z * 0.08);
  if (a > 1) blur.zoomAmount = a;
  return blur;
}

}  // namespace brimlet
