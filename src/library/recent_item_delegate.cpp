#include "library/recent_item_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <chrono>

#include "library/library_item_texts.h"
#include "library/recording_list_model.h"
#include "library/recording_thumbnails.h"
#include "ui/desktop_font.h"
#include "ui/palette_colors.h"
#include "ui/symbols.h"

namespace brimlet {

namespace {

constexpr QSize rowThumbnail{56, 32};
constexpr QSize cardThumbnail{180, 101};
constexpr int rowHeight = 48;
constexpr int cardPadding = 6;

struct ActionLook {
  const char* title;
  const char* symbol;
  // Rows show these as text buttons, the others by their symbol.
  bool textOnRows;
};
constexpr ActionLook actionLooks[] = {
    {"Edit", "pencil", true},
    {"Export", "square.and.arrow.up", true},
    {"Show in File Manager", "folder", false},
    {"Move to Trash", "trash", false},
};

QFont captionFont(const QFont& base) {
  QFont font = base;
  font.setPointSizeF(base.pointSizeF() * 0.85);
  return font;
}

// The picture fills `frame` keeping its aspect, cut to a rounded rectangle
// with a hairline border; a faint fill without a picture.
void paintThumbnail(QPainter* painter, const QRectF& frame, const QImage* image, qreal radius,
                    const QPalette& palette) {
  painter->save();
  QPainterPath shape;
  shape.addRoundedRect(frame, radius, radius);
  painter->setClipPath(shape);
  if (image && !image->isNull()) {
    const QSizeF size = QSizeF(image->size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(frame.center().x() - size.width() / 2,
                        frame.center().y() - size.height() / 2, size.width(), size.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, *image);
  } else {
    QColor fill = palette.color(QPalette::Text);
    fill.setAlphaF(0.08);
    painter->fillPath(shape, fill);
  }
  painter->setClipping(false);
  painter->setPen(QPen(separatorColor(palette), 0.5));
  painter->setBrush(Qt::NoBrush);
  painter->drawRoundedRect(frame.adjusted(0.25, 0.25, -0.25, -0.25), radius, radius);
  painter->restore();
}

void paintHoverBackground(QPainter* painter, const QRectF& rect, qreal radius,
                          const QPalette& palette) {
  QColor fill = palette.color(QPalette::Text);
  fill.setAlphaF(0.06);
  painter->setPen(Qt::NoPen);
  painter->setBrush(fill);
  painter->drawRoundedRect(rect, radius, radius);
}

}  // namespace

RecentItemDelegate::RecentItemDelegate(QAbstractItemView* view, RecordingListModel* model)
    : QStyledItemDelegate(view), view_(view), model_(model) {}

void RecentItemDelegate::setLayout(LibraryLayout layout) { layout_ = layout; }

void RecentItemDelegate::setCardWidth(int width) { cardWidth_ = std::max(width, 40); }

int RecentItemDelegate::cardHeight() const {
  const QFontMetrics name(view_->font());
  const QFontMetrics caption(captionFont(view_->font()));
  const int picture = (cardWidth_ - 2 * cardPadding) * 9 / 16;
  return cardPadding + picture + 4 + name.height() + 3 + caption.height() + cardPadding;
}

QSize RecentItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  if (layout_ == LibraryLayout::grid) return {cardWidth_, cardHeight()};
  return {std::max(option.rect.width(), 200), rowHeight};
}

std::string RecentItemDelegate::thumbnailKey(const RecentRecording& recording) const {
  const QSize size = layout_ == LibraryLayout::grid ? cardThumbnail : rowThumbnail;
  return RecordingThumbnails::cacheKey(recording.folder, size.width());
}

void RecentItemDelegate::forgetFailuresExcept(const std::vector<RecentRecording>& shown) {
  std::set<std::string> kept;
  for (const RecentRecording& recording : shown) {
    const std::string key = thumbnailKey(recording);
    if (failed_.contains(key)) kept.insert(key);
  }
  failed_ = std::move(kept);
}

bool RecentItemDelegate::thumbnailFailed(const RecentRecording& recording) const {
  return failed_.contains(thumbnailKey(recording));
}

const QImage* RecentItemDelegate::thumbnail(const RecentRecording& recording) const {
  const QSize size = layout_ == LibraryLayout::grid ? cardThumbnail : rowThumbnail;
  const std::string key = thumbnailKey(recording);
  if (const auto found = thumbnails_.find(key); found != thumbnails_.end()) return &found->second;
  if (pending_.contains(key) || failed_.contains(key)) return nullptr;
  pending_.insert(key);
  loadThumbnail(key, recording.folder, size);
  return nullptr;
}

Task<void> RecentItemDelegate::loadThumbnail(std::string key, std::filesystem::path folder,
                                             QSize size) const {
  // Abandoned with the delegate (its window closed at quit) when the
  // picture comes later.
  auto making = RecordingThumbnails::shared().thumbnail(this, folder, size.width(), size.height());
  std::optional<QImage> image = co_await making;
  pending_.erase(key);
  if (image) {
    thumbnails_[key] = std::move(*image);
  } else {
    failed_.insert(key);
  }
  view_->viewport()->update();
}

std::vector<QRect> RecentItemDelegate::actionRects(const QRect& rect) const {
  std::vector<QRect> rects;
  if (layout_ == LibraryLayout::list) {
    // Right to left from the row's inner edge, 4 pixels apart.
    const QFontMetrics metrics(view_->font());
    int right = rect.right() - 8;
    std::vector<QRect> reversed;
    for (int i = 3; i >= 0; --i) {
      const int width =
          actionLooks[i].textOnRows
              ? metrics.horizontalAdvance(QString::fromLatin1(actionLooks[i].title)) + 16
              : 24;
      const QRect button(right - width + 1, rect.center().y() - 11, width, 22);
      reversed.push_back(button);
      right = button.left() - 4 - 1;
    }
    rects.assign(reversed.rbegin(), reversed.rend());
  } else {
    // A capsule of four 24 × 22 buttons, 6 pixels in from the picture's
    // top right corner.
    const int capsuleWidth = 3 + 4 * 24 + 3 * 2 + 3;
    const int left = rect.right() - cardPadding - 6 - capsuleWidth + 1 + 3;
    const int top = rect.top() + cardPadding + 6 + 3;
    for (int i = 0; i < 4; ++i) rects.emplace_back(left + i * 26, top, 24, 22);
  }
  return rects;
}

int RecentItemDelegate::cardWidthFor(int nameWidth) { return nameWidth + 2 * cardPadding; }

int RecentItemDelegate::nameRoom(const QRect& rect) const {
  if (layout_ == LibraryLayout::grid) return rect.width() - 2 * cardPadding;
  return std::max(rect.right() - 8 - (rect.left() + 8 + rowThumbnail.width() + 12), 0);
}

void RecentItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  if (!index.isValid() || index.row() >= model_->rowCount()) return;
  const RecentRecording& recording = model_->recording(index);
  const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (layout_ == LibraryLayout::grid) {
    paintCard(painter, option, recording, hovered);
  } else {
    paintRow(painter, option, recording, hovered);
  }
  if (hovered) paintActions(painter, option);
  painter->restore();
}

void RecentItemDelegate::paintRow(QPainter* painter, const QStyleOptionViewItem& option,
                                  const RecentRecording& recording, bool hovered) const {
  const QRect rect = option.rect;
  const QPalette& palette = option.palette;
  if (hovered) paintHoverBackground(painter, rect, 8, palette);
  const QRectF picture(rect.left() + 8, rect.center().y() - 15.5, rowThumbnail.width(),
                       rowThumbnail.height());
  paintThumbnail(painter, picture, thumbnail(recording), 5, palette);

  const int textLeft = static_cast<int>(picture.right()) + 12;
  const int width =
      hovered ? std::max(actionRects(rect).front().left() - 12 - textLeft, 0) : nameRoom(rect);
  const QFontMetrics nameMetrics(option.font);
  const QFont caption = captionFont(option.font);
  const QFontMetrics captionMetrics(caption);
  const int blockHeight = nameMetrics.height() + 2 + captionMetrics.height();
  const int top = rect.center().y() - blockHeight / 2;

  painter->setPen(palette.color(QPalette::Text));
  painter->setFont(option.font);
  painter->drawText(
      QRect(textLeft, top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
      nameMetrics.elidedText(QString::fromStdString(recording.name), Qt::ElideMiddle, width));
  painter->setPen(secondaryTextColor(palette));
  painter->setFont(caption);
  const QString subtitle = recentRowSubtitle(recording, std::chrono::system_clock::now());
  painter->drawText(QRect(textLeft, top + nameMetrics.height() + 2, width, captionMetrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    captionMetrics.elidedText(subtitle, Qt::ElideRight, width));
}

void RecentItemDelegate::paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                                   const RecentRecording& recording, bool hovered) const {
  const QRect rect = option.rect;
  const QPalette& palette = option.palette;
  if (hovered) paintHoverBackground(painter, rect, 10, palette);
  const int pictureWidth = rect.width() - 2 * cardPadding;
  const QRectF picture(rect.left() + cardPadding, rect.top() + cardPadding, pictureWidth,
                       pictureWidth * 9.0 / 16.0);
  paintThumbnail(painter, picture, thumbnail(recording), 7, palette);

  if (recording.duration) {
    QFont badgeFont = desktopFont(option.font, 10.5);
    badgeFont.setWeight(QFont::DemiBold);
    badgeFont.setStyleHint(QFont::Monospace);
    const QFontMetrics metrics(badgeFont);
    const QString text = libraryDurationText(*recording.duration);
    const QSizeF size(metrics.horizontalAdvance(text) + 12, metrics.height() + 2);
    const QRectF badge(picture.right() - 6 - size.width(), picture.bottom() - 6 - size.height(),
                       size.width(), size.height());
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 153));
    painter->drawRoundedRect(badge, 5, 5);
    painter->setPen(Qt::white);
    painter->setFont(badgeFont);
    painter->drawText(badge, Qt::AlignCenter, text);
  }

  const QFontMetrics nameMetrics(option.font);
  const QFont caption = captionFont(option.font);
  const QFontMetrics captionMetrics(caption);
  const int textTop = static_cast<int>(picture.bottom()) + 4;
  const QRect nameRect(rect.left() + cardPadding, textTop, pictureWidth, nameMetrics.height());
  painter->setPen(palette.color(QPalette::Text));
  painter->setFont(option.font);
  painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                    nameMetrics.elidedText(QString::fromStdString(recording.name), Qt::ElideMiddle,
                                           pictureWidth));
  painter->setPen(secondaryTextColor(palette));
  painter->setFont(caption);
  painter->drawText(
      QRect(nameRect.left(), nameRect.bottom() + 1 + 3, pictureWidth, captionMetrics.height()),
      Qt::AlignLeft | Qt::AlignVCenter,
      relativeTimeText(recording.createdAt, std::chrono::system_clock::now()));
}

void RecentItemDelegate::paintActions(QPainter* painter, const QStyleOptionViewItem& option) const {
  const std::vector<QRect> rects = actionRects(option.rect);
  const bool onPicture = layout_ == LibraryLayout::grid;
  const QPalette& palette = option.palette;
  if (onPicture) {
    const QRect capsule = rects.front().united(rects.back()).adjusted(-3, -3, 3, 3);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 184));
    painter->drawRoundedRect(capsule, capsule.height() / 2.0, capsule.height() / 2.0);
  }
  for (int i = 0; i < 4; ++i) {
    const bool enabled = i != 1 || !exportRunning();
    const ActionLook& look = actionLooks[i];
    const QRect button = rects[static_cast<std::size_t>(i)];
    if (onPicture) {
      QColor color = Qt::white;
      color.setAlphaF(enabled ? 1.0 : 0.4);
      symbolIcon(look.symbol, color).paint(painter, button.adjusted(5, 4, -5, -4));
      continue;
    }
    const QColor text = enabled ? palette.color(QPalette::ButtonText)
                                : palette.color(QPalette::Disabled, QPalette::ButtonText);
    if (look.textOnRows) {
      painter->setPen(QPen(separatorColor(palette), 1));
      painter->setBrush(palette.color(QPalette::Button));
      painter->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
      painter->setPen(text);
      painter->setFont(option.font);
      painter->drawText(button, Qt::AlignCenter, QString::fromLatin1(look.title));
    } else {
      symbolIcon(look.symbol, secondaryTextColor(palette))
          .paint(painter, button.adjusted(4, 3, -4, -3));
    }
  }
}

bool RecentItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      const std::vector<QRect> rects = actionRects(option.rect);
      for (int i = 0; i < 4; ++i) {
        if (!rects[static_cast<std::size_t>(i)].contains(mouse->position().toPoint())) continue;
        const auto action = static_cast<Action>(i);
        if (action == Action::exportRecording && exportRunning()) return true;
        emit actionTriggered(action, index);
        return true;
      }
    }
  }
  if (event->type() == QEvent::MouseButtonDblClick) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    for (const QRect& rect : actionRects(option.rect)) {
      if (rect.contains(mouse->position().toPoint())) return true;
    }
    if (mouse->button() == Qt::LeftButton) {
      emit actionTriggered(Action::edit, index);
      return true;
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QString RecentItemDelegate::actionHint(const QRect& rect, QPoint point) const {
  const std::vector<QRect> rects = actionRects(rect);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    if (!rects[i].contains(point)) continue;
    // A row's text buttons say what they do on their face.
    if (layout_ == LibraryLayout::list && actionLooks[i].textOnRows) return {};
    return QString::fromLatin1(actionLooks[i].title);
  }
  return {};
}

}  // namespace brimlet
