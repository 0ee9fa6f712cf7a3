#pragma once

// The sources this process shares through the ScreenCast portal, and the
// pointer's picture their PipeWire streams carry (its position goes to
// published_pointer.h). A cast is one portal session
// of one monitor or window; its node id names it in the content filter
// (displayID or windowID), the way X11 names a source by its XID. Any
// thread but the main one: the calls that reach the portal block their
// worker until the portal's sequence on the main thread ends (see
// screen_cast_portal.h); no lock is held across one.

#include <QPoint>
#include <QRect>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/cursor_source.h"
#include "platform/screen/content_filter.h"
#include "platform/wayland/screen_cast_portal.h"

namespace brimlet::platform::wayland {

class PipeWireCastReader;

class ScreenCast {
 public:
  // Opens a connection to the PipeWire daemon that holds the stream (none
  // held: the user's default daemon). Throws CaptureError.
  using RemoteOpener = std::function<FileDescriptor()>;

  // The portal's session gives the connection unless `openRemote` does.
  ScreenCast(CastSession session, CastStream stream, RemoteOpener openRemote = {});
  // Asks the portal to close the session; does not wait.
  ~ScreenCast();
  ScreenCast(const ScreenCast&) = delete;
  ScreenCast& operator=(const ScreenCast&) = delete;

  const CastSession& session() const { return session_; }
  const CastStream& stream() const { return stream_; }
  ContentFilter filter() const;
  // In the desktop's logical pixels; empty when the portal did not say.
  QRect frame() const;

  // The reader of the cast's PipeWire stream, shared by every screen
  // stream of the cast, made on first use.
  std::shared_ptr<PipeWireCastReader> reader();
  FileDescriptor openRemote() const { return openRemote_(); }

  // The desktop or the portal ended the cast; it cannot be read again.
  bool hasEnded() const { return ended_; }
  void markEnded() { ended_ = true; }

  // The pointer's picture as the stream's cursor metadata gave it last
  // (readers only).
  void setCursorImage(CursorImage image);
  std::optional<CursorImage> cursorImage() const;

 private:
  CastSession session_;
  CastStream stream_;
  RemoteOpener openRemote_;
  std::atomic<bool> ended_{false};
  mutable std::mutex lock_;  // guards everything below
  std::weak_ptr<PipeWireCastReader> reader_;
  std::optional<CursorImage> cursor_;
};

// Every cast of the process. One source is picked at a time: a new pick
// closes the casts of earlier ones that no stream uses any more.
class ScreenCasts {
 public:
  static ScreenCasts& shared();

  // Asks the portal (in the desktop's dialog) for one source of
  // `sourceTypes`; none when the user cancels. Keeps the portal's restore
  // token in the user defaults. Throws CaptureError.
  std::shared_ptr<ScreenCast> pick(std::uint32_t sourceTypes);
  // The open cast a filter names; where it has ended or is not of this run,
  // the source shared last is opened again with the stored restore token,
  // which needs no dialog. Throws CaptureError (sourceGone when the
  // source cannot be had again).
  std::shared_ptr<ScreenCast> castFor(const ContentFilter& filter);

  // Takes a cast opened elsewhere (a test's own PipeWire stream).
  void add(std::shared_ptr<ScreenCast> cast);
  // The casts open now, the latest first.
  std::vector<std::shared_ptr<ScreenCast>> openCasts();
  // The pointer's picture as the cursor metadata of a cast gave it last;
  // none without a cast that carries cursor metadata.
  std::optional<CursorImage> cursorImage();

  // The user-defaults key of the restore token.
  static const char* const restoreTokenKey;

 private:
  std::shared_ptr<ScreenCast> open(std::uint32_t sourceTypes, bool restoring);
  // With lock_ held: takes the ended casts out; the caller lets them go
  // after the lock.
  std::vector<std::shared_ptr<ScreenCast>> prune();

  std::mutex lock_;                                 // guards casts_ and restored_
  std::vector<std::shared_ptr<ScreenCast>> casts_;  // latest first
  // Filters of ended casts (or of an earlier run) and the casts opened
  // again for them.
  std::vector<std::pair<ContentFilter, std::shared_ptr<ScreenCast>>> restored_;
};

}  // namespace brimlet::platform::wayland
