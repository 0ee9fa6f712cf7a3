#include "capture/cursor_tracker.h"

#include <QBuffer>
#include <QImageWriter>
#include <chrono>
#include <cmath>

namespace brimlet {
namespace {

// FNV-1a, 64 bits: stable across runs and cheap for a few kilobytes.
struct Hash {
  std::uint64_t value = 14695981039346656037ull;
  void add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      value ^= bytes[i];
      value *= 1099511628211ull;
    }
  }
  void add(double number) {
    if (number == 0) number = 0;  // -0 and +0 are one hot spot
    add(&number, sizeof number);
  }
};

}  // namespace

CursorTracker::CursorTracker(SourceFactory makeSource, QObject* parent)
    : QObject(parent), makeSource_(std::move(makeSource)) {
  if (!makeSource_) makeSource_ = platform::makeDesktopCursorSource;
  connect(&timer_, &QTimer::timeout, this, &CursorTracker::poll);
}

CursorTracker::~CursorTracker() = default;

void CursorTracker::start(std::function<void(std::int64_t)> onChange, double interval) {
  stop();
  lastKey_.reset();
  lastSerial_.reset();
  idsByKey_.clear();
  cursors_.clear();
  images_.clear();
  onChange_ = std::move(onChange);
  source_ = makeSource_();
  poll();
  timer_.start(std::chrono::milliseconds(std::max<long>(1, std::lround(interval * 1000))));
}

void CursorTracker::stop() {
  timer_.stop();
  onChange_ = nullptr;
  source_.reset();
}

std::uint64_t CursorTracker::identityKey(const platform::CursorImage& cursor) {
  Hash hash;
  const QImage image = cursor.image.convertToFormat(QImage::Format_RGBA8888);
  const int width = image.width();
  const int height = image.height();
  hash.add(&width, sizeof width);
  hash.add(&height, sizeof height);
  for (int row = 0; row < height; ++row) {
    hash.add(image.constScanLine(row), static_cast<std::size_t>(width) * 4);
  }
  hash.add(static_cast<double>(cursor.hotSpotX));
  hash.add(static_cast<double>(cursor.hotSpotY));
  return hash.value;
}

void CursorTracker::poll() {
  if (!source_) return;
  const std::optional<platform::CursorImage> cursor = source_->currentCursor();
  if (!cursor) return;
  // The same serial is the same picture: no need to look at its pixels.
  if (lastSerial_ == cursor->serial && lastKey_) return;
  lastSerial_ = cursor->serial;
  const std::uint64_t key = identityKey(*cursor);
  if (lastKey_ == key) return;
  lastKey_ = key;

  std::int64_t id = 0;
  if (const auto known = idsByKey_.find(key); known != idsByKey_.end()) {
    id = known->second;
  } else {
    id = static_cast<std::int64_t>(cursors_.size());
    idsByKey_.emplace(key, id);
    cursors_.push_back(CursorImageInfo{
        .id = id,
        .file = CursorImageInfo::fileNameForId(id),
        .hotSpotX = static_cast<double>(cursor->hotSpotX),
        .hotSpotY = static_cast<double>(cursor->hotSpotY),
        .width = static_cast<double>(cursor->image.width()),
        .height = static_cast<double>(cursor->image.height()),
    });
    if (std::string png = pngData(cursor->image); !png.empty()) images_.emplace(id, std::move(png));
  }
  if (onChange_) onChange_(id);
}

std::string CursorTracker::pngData(const QImage& image) {
  if (image.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image.convertToFormat(QImage::Format_RGBA8888))) return {};
  return bytes.toStdString();
}

}  // namespace brimlet
