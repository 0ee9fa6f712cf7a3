#include "ui/symbols.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>
#include <algorithm>
#include <array>
#include <optional>

// Resources of a static library are registered by hand, at global scope.
static void registerBrimletResources() { Q_INIT_RESOURCE(brimlet); }

namespace brimlet {

namespace {

constexpr std::array<SymbolInfo, 62> symbols{{
    {"arrow.down", "go-down"},
    {"arrow.triangle.2.circlepath", "view-refresh"},
    {"arrow.up", "go-up"},
    {"arrow.uturn.backward", "edit-undo"},
    {"checkmark.circle.fill", ""},
    {"chevron.down", ""},
    {"chevron.right", ""},
    {"circle", ""},
    {"circle.fill", ""},
    {"cursorarrow.motionlines", ""},
    {"display", "video-display"},
    {"ellipsis", "view-more"},
    {"ellipsis.circle", "view-more"},
    {"exclamationmark.triangle", "dialog-warning"},
    {"exclamationmark.triangle.fill", "dialog-warning"},
    {"folder", "folder"},
    {"forward", "media-seek-forward"},
    {"gearshape", "preferences-system"},
    {"gearshape.fill", "preferences-system"},
    {"info.circle", "help-about"},
    {"keyboard", "input-keyboard"},
    {"list.bullet", "view-list"},
    {"lock.shield", "security-high"},
    {"macwindow", ""},
    {"magnifyingglass", "edit-find"},
    {"mic", "audio-input-microphone"},
    {"mic.fill", "audio-input-microphone"},
    {"mic.slash", "microphone-sensitivity-muted"},
    {"mic.slash.fill", "microphone-sensitivity-muted"},
    {"paintbrush.pointed.fill", ""},
    {"pause.circle.fill", "media-playback-pause"},
    {"pause.fill", "media-playback-pause"},
    {"pencil", "document-edit"},
    {"photo", "image-x-generic"},
    {"play.fill", "media-playback-start"},
    {"plus", "list-add"},
    {"plus.magnifyingglass", "zoom-in"},
    {"record.circle", "media-record"},
    {"record.circle.fill", "media-record"},
    {"rectangle.dashed", ""},
    {"rectangle.stack", ""},
    {"repeat", "media-playlist-repeat"},
    {"scissors", "edit-cut"},
    {"scope", ""},
    {"sidebar.right", ""},
    {"sparkles", ""},
    {"speaker.slash", "audio-volume-muted"},
    {"speaker.slash.fill", "audio-volume-muted"},
    {"speaker.wave.2", "audio-volume-high"},
    {"speaker.wave.2.fill", "audio-volume-high"},
    {"square.and.arrow.up", "document-export"},
    {"square.grid.2x2", "view-grid"},
    {"square.stack", ""},
    {"stop.fill", "media-playback-stop"},
    {"timer", ""},
    {"trash", "user-trash"},
    {"video", "camera-web"},
    {"video.fill", "camera-web"},
    {"video.slash", ""},
    {"wand.and.stars", ""},
    {"xmark", "window-close"},
    {"xmark.circle.fill", "edit-clear"},
}};

void ensureResources() {
  static const bool registered = [] {
    registerBrimletResources();
    return true;
  }();
  (void)registered;
}

// Draws our SVG as a mask filled with one colour: the given one, or the
// application palette's text colour of the icon mode at the time of drawing.
class SymbolIconEngine final : public QIconEngine {
 public:
  SymbolIconEngine(QString resource, std::optional<QColor> color)
      : resource_(std::move(resource)), color_(std::move(color)) {}

  QIconEngine* clone() const override { return new SymbolIconEngine(resource_, color_); }
  QString key() const override { return QStringLiteral("brimlet-symbol"); }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    const qreal scale = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1;
    painter->drawImage(rect, render((QSizeF(rect.size()) * scale).toSize(), mode, scale));
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    return QPixmap::fromImage(render(size, mode, 1));
  }

  // `size` is in device pixels already.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    return QPixmap::fromImage(render(size, mode, scale));
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    return {side, side};
  }

 private:
  QColor colorFor(QIcon::Mode mode) const {
    if (color_) {
      QColor color = *color_;
      if (mode == QIcon::Disabled) color.setAlphaF(color.alphaF() * 0.5F);
      return color;
    }
    const QPalette palette = QGuiApplication::palette();
    switch (mode) {
      case QIcon::Disabled:
        return palette.color(QPalette::Disabled, QPalette::WindowText);
      case QIcon::Selected:
        return palette.color(QPalette::HighlightedText);
      case QIcon::Normal:
      case QIcon::Active:
        break;
    }
    return palette.color(QPalette::WindowText);
  }

  // The symbol centred in a square of the smaller side of `pixels`, for a
  // display of `scale` device pixels per unit.
  QImage render(const QSize& pixels, QIcon::Mode mode, qreal scale) const {
    QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer svg(resource_);
    if (!svg.isValid() || pixels.isEmpty()) {
      image.setDevicePixelRatio(scale);
      return image;
    }
    const qreal side = std::min(pixels.width(), pixels.height());
    const QRectF square((pixels.width() - side) / 2, (pixels.height() - side) / 2, side, side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, square);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(pixels)), colorFor(mode));
    painter.end();
    // Set only now: with the ratio set first, the painter would work in device-independent
    // units and the symbol, drawn in device pixels, would overflow the image.
    image.setDevicePixelRatio(scale);
    return image;
  }

  QString resource_;
  std::optional<QColor> color_;
};

}  // namespace

std::span<const SymbolInfo> allSymbols() { return symbols; }

const SymbolInfo* findSymbol(std::string_view name) {
  const auto found = std::lower_bound(
      symbols.begin(), symbols.end(), name,
      [](const SymbolInfo& entry, std::string_view key) { return entry.name < key; });
  return found != symbols.end() && found->name == name ? &*found : nullptr;
}

QString symbolResource(std::string_view name) {
  return QStringLiteral(":/symbols/") + QString::fromUtf8(name.data(), qsizetype(name.size())) +
         QStringLiteral(".svg");
}

QIcon themeSymbolIcon(std::string_view name) {
  const SymbolInfo* entry = findSymbol(name);
  if (entry == nullptr || entry->themeName.empty()) return {};
  const QString themeName =
      QString::fromLatin1(entry->themeName.data(), qsizetype(entry->themeName.size()));
  return QIcon::hasThemeIcon(themeName) ? QIcon::fromTheme(themeName) : QIcon();
}

QIcon symbolIcon(std::string_view name) {
  if (findSymbol(name) == nullptr) return {};
  if (QIcon themed = themeSymbolIcon(name); !themed.isNull()) return themed;
  ensureResources();
  return QIcon(new SymbolIconEngine(symbolResource(name), std::nullopt));
}

QIcon symbolIcon(std::string_view name, const QColor& color) {
  if (findSymbol(name) == nullptr) return {};
  ensureResources();
  return QIcon(new SymbolIconEngine(symbolResource(name), color));
}

QIcon brimletIcon() {
  if (QIcon::hasThemeIcon(QStringLiteral("brimlet")))
    return QIcon::fromTheme(QStringLiteral("brimlet"));
  ensureResources();
  return QIcon(QStringLiteral(":/brimlet.svg"));
}

}  // namespace brimlet
