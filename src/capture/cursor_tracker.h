#pragma once

// Watches which cursor the desktop shows while a take runs: every distinct
// picture (with its hot spot) gets an id from 0 up and is kept once as PNG
// bytes; every change of cursor is reported with its id. Main thread only.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/cursor_image_info.h"
#include "platform/cursor_source.h"

namespace brimlet {

class CursorTracker : public QObject {
  Q_OBJECT

 public:
  using SourceFactory = std::function<std::unique_ptr<platform::CursorSource>()>;

  // `makeSource` opens the cursor source at each start (the desktop's when
  // empty), so that a tracker made without a display server still works
  // once one is there.
  explicit CursorTracker(SourceFactory makeSource = {}, QObject* parent = nullptr);
  ~CursorTracker() override;

  // Forgets the earlier take's cursors, polls once at once, then every
  // `interval` seconds until stop().
  void start(std::function<void(std::int64_t)> onChange, double interval);
  // Ends polling and drops the callback; the cursors stay for the finishing.
  void stop();

  const std::vector<CursorImageInfo>& cursors() const { return cursors_; }
  // Cursor id -> PNG bytes; a cursor whose PNG could not be made has none.
  const std::map<std::int64_t, std::string>& images() const { return images_; }

  // The next poll reports the cursor shown then, also when unchanged.
  void forgetLastCursor() {
    lastKey_.reset();
    lastSerial_.reset();
  }

  void poll();
  // The picture as straight-alpha PNG; empty when it cannot be encoded.
  static std::string pngData(const QImage& image);
  // Equal for the same pixels and the same hot spot.
  static std::uint64_t identityKey(const platform::CursorImage& cursor);

 private:
  SourceFactory makeSource_;
  std::unique_ptr<platform::CursorSource> source_;
  QTimer timer_;
  std::optional<std::uint64_t> lastKey_;
  std::optional<std::uint32_t> lastSerial_;
  std::map<std::uint64_t, std::int64_t> idsByKey_;
  std::vector<CursorImageInfo> cursors_;
  std::map<std::int64_t, std::string> images_;
  std::function<void(std::int64_t)> onChange_;
};

}  // namespace brimlet
