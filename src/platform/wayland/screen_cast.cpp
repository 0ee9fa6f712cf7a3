#include "platform/wayland/screen_cast.h"

#include <algorithm>

#include "base/async_task.h"
#include "base/work_pools.h"

#include "platform/defaults.h"
#include "platform/screen/screen_capture.h"
#include "platform/wayland/pipewire_cast_reader.h"

namespace brimlet::platform::wayland {

const char* const ScreenCasts::restoreTokenKey = "screenCastRestoreToken";

namespace {

// A portal sequence run on the main thread, waited for here (a worker).
template <class T>
T onPortal(std::function<Task<T>()> sequence) {
  try {
    return waitOnMainThread<T>(std::move(sequence), shutdownToken());
  } catch (const SequenceAbandoned&) {
    throw CaptureError(CaptureError::Case::failed, CaptureError::Step::quitting);
  }
}

}  // namespace

ScreenCast::ScreenCast(CastSession session, CastStream stream, RemoteOpener openRemote)
    : session_(std::move(session)), stream_(stream), openRemote_(std::move(openRemote)) {
  if (!openRemote_) {
    openRemote_ = [handle = session_.handle] {
      return onPortal<FileDescriptor>(
          [handle] { return ScreenCastPortal::openPipeWireRemote(handle); });
    };
  }
}

ScreenCast::~ScreenCast() { ScreenCastPortal::close(session_.handle); }

ContentFilter ScreenCast::filter() const {
  ContentFilter filter;
  if (stream_.sourceType == windowSource) {
    filter.style = ContentFilter::Style::window;
    filter.windowID = stream_.nodeID;
  } else {
    filter.style = ContentFilter::Style::display;
    filter.displayID = stream_.nodeID;
  }
  return filter;
}

QRect ScreenCast::frame() const { return {stream_.position, stream_.size}; }

std::shared_ptr<PipeWireCastReader> ScreenCast::reader() {
  std::lock_guard guard(lock_);
  std::shared_ptr<PipeWireCastReader> reader = reader_.lock();
  if (!reader) {
    reader = std::make_shared<PipeWireCastReader>(*this);
    reader_ = reader;
  }
  return reader;
}

void ScreenCast::setCursorImage(CursorImage image) {
  std::lock_guard guard(lock_);
  cursor_ = std::move(image);
}

std::optional<CursorImage> ScreenCast::cursorImage() const {
  std::lock_guard guard(lock_);
  return cursor_;
}

ScreenCasts& ScreenCasts::shared() {
  // Never destroyed: workers still starting a capture or a preview while the
  // process exits use it after static destruction. The portal closes the
  // sessions of a process that leaves the bus.
  static ScreenCasts* const casts = new ScreenCasts;
  return *casts;
}

std::shared_ptr<ScreenCast> ScreenCasts::open(std::uint32_t sourceTypes, bool restoring) {
  CastRequest request;
  request.sourceTypes = sourceTypes;
  UserDefaults& defaults = standardUserDefaults();
  if (restoring) request.restoreToken = defaults.string(restoreTokenKey);
  std::optional<CastSession> session =
      onPortal<std::optional<CastSession>>([request] { return ScreenCastPortal::open(request); });
  if (!session) return nullptr;
  // Each token restores once; the portal gives the next one with the answer.
  if (session->restoreToken) {
    defaults.set(restoreTokenKey, *session->restoreToken);
  } else {
    defaults.remove(restoreTokenKey);
  }
  const CastStream stream = session->streams.front();
  auto cast = std::make_shared<ScreenCast>(std::move(*session), stream);
  std::lock_guard guard(lock_);
  casts_.insert(casts_.begin(), cast);
  return cast;
}

std::vector<std::shared_ptr<ScreenCast>> ScreenCasts::prune() {
  std::vector<std::shared_ptr<ScreenCast>> ended;
  for (auto it = casts_.begin(); it != casts_.end();) {
    if ((*it)->hasEnded()) {
      ended.push_back(std::move(*it));
      it = casts_.erase(it);
    } else {
      ++it;
    }
  }
  return ended;
}

std::shared_ptr<ScreenCast> ScreenCasts::pick(std::uint32_t sourceTypes) {
  std::vector<std::shared_ptr<ScreenCast>> unused;
  {
    std::lock_guard guard(lock_);
    // Casts of earlier picks that no stream reads and no restored filter
    // holds end with `unused`, after the lock.
    for (auto it = casts_.begin(); it != casts_.end();) {
      if ((*it)->hasEnded() || it->use_count() == 1) {
        unused.push_back(std::move(*it));
        it = casts_.erase(it);
      } else {
        ++it;
      }
    }
  }
  unused.clear();
  return open(sourceTypes, false);
}

std::shared_ptr<ScreenCast> ScreenCasts::castFor(const ContentFilter& filter) {
  const bool window = filter.style == ContentFilter::Style::window;
  const std::uint32_t node = window ? filter.windowID : filter.displayID;
  std::vector<std::shared_ptr<ScreenCast>> ended;  // ends after the lock
  {
    std::lock_guard guard(lock_);
    ended = prune();
    for (const std::shared_ptr<ScreenCast>& cast : casts_) {
      if (cast->filter() == filter || cast->stream().nodeID == node) return cast;
    }
    // A restored cast serves the filter it was restored for.
    for (const auto& [from, cast] : restored_) {
      if (from == filter && !cast->hasEnded()) return cast;
    }
  }
  std::shared_ptr<ScreenCast> cast = standardUserDefaults().string(restoreTokenKey)
                                         ? open(window ? windowSource : monitorSource, true)
                                         : nullptr;
  if (!cast || (cast->stream().sourceType == windowSource) != window) {
    throw CaptureError(CaptureError::Case::sourceGone, CaptureError::Step::noLongerShared);
  }
  std::lock_guard guard(lock_);
  std::erase_if(restored_, [](const auto& entry) { return entry.second->hasEnded(); });
  restored_.emplace_back(filter, cast);
  return cast;
}

void ScreenCasts::add(std::shared_ptr<ScreenCast> cast) {
  std::lock_guard guard(lock_);
  casts_.insert(casts_.begin(), std::move(cast));
}

std::vector<std::shared_ptr<ScreenCast>> ScreenCasts::openCasts() {
  std::vector<std::shared_ptr<ScreenCast>> ended;  // ends after the lock
  std::lock_guard guard(lock_);
  ended = prune();
  return casts_;
}

std::optional<CursorImage> ScreenCasts::cursorImage() {
  for (const std::shared_ptr<ScreenCast>& cast : openCasts()) {
    if (std::optional<CursorImage> image = cast->cursorImage()) return image;
  }
  return std::nullopt;
}

}  // namespace brimlet::platform::wayland
