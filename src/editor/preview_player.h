#pragma once

// The media player that plays an editor preview, as the editor model uses it. The model works on
// the output timeline (cuts removed, speed-ups shortened) in media times of timescale 600; the
// player and its items are built by a PreviewFactory.
//
// Threads: every call comes from the main thread. Observers registered here are called on the
// main thread; a seek's completion may be called on any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "media/audio_mix.h"
#include "media/media_time.h"
#include "render/render_settings.h"

namespace brimlet {

// The timescale of the media times handed to the player.
inline constexpr std::int32_t playerTimescale = 600;

// Seconds as a player time, rounded to the nearest tick of `timescale`.
media::MediaTime playerTime(double seconds, std::int32_t timescale = playerTimescale);

// The size and frame rate at which the item's frames are composed.
struct PreviewVideoComposition {
  std::int64_t renderWidth = 0;
  std::int64_t renderHeight = 0;
  media::MediaTime frameDuration{1, 60};

  // The output size, and one frame at the output frame rate.
  static PreviewVideoComposition forSettings(const RenderSettings& settings);

  bool operator==(const PreviewVideoComposition&) const = default;
};

// What a player plays: the composition of one recording with its sound mix and frame settings.
class PreviewItem {
 public:
  using ObserverID = std::uint64_t;

  virtual ~PreviewItem() = default;

  // Where forward playback stops and the end is reported; none plays to the item's end.
  virtual void setForwardPlaybackEnd(std::optional<media::MediaTime> end) = 0;
  virtual std::optional<media::MediaTime> forwardPlaybackEnd() const = 0;

  // The volume curves of the item's sound tracks; none plays every track at volume 1. A change is
  // heard at once.
  virtual void setAudioMix(std::optional<media::AudioMix> mix) = 0;

  // None when the item has no composed video.
  virtual std::optional<PreviewVideoComposition> videoComposition() const = 0;
  // Assigning also draws the current frame again, so a paused player shows a changed plan.
  virtual void setVideoComposition(const PreviewVideoComposition& composition) = 0;

  // `handler` is called each time playback reaches the forward end or the item's end, while the
  // item is a player's current item. Returns the id that removes it.
  virtual ObserverID addEndObserver(std::function<void()> handler) = 0;
  virtual void removeEndObserver(ObserverID id) = 0;
};

class PreviewPlayer {
 public:
  using ObserverID = std::uint64_t;
  // `finished` is false when the seek was interrupted (by a later seek, a replaced item or the
  // player going away).
  using SeekCompletion = std::function<void(bool finished)>;

  virtual ~PreviewPlayer() = default;

  virtual void play() = 0;
  virtual void pause() = 0;
  // 0 while paused, 1 while playing.
  virtual double rate() const = 0;

  // Moves playback to `time`, showing a frame within the tolerances around it (zero: exactly the
  // frame at `time`). `completion`, when given, is called exactly once, whether or not the seek
  // finished. A seek supersedes one still in flight.
  virtual void seek(media::MediaTime time, media::MediaTime toleranceBefore,
                    media::MediaTime toleranceAfter, SeekCompletion completion = {}) = 0;

  virtual std::shared_ptr<PreviewItem> currentItem() const = 0;
  // The old item stops at once; a late frame, time or end report of it is never delivered.
  virtual void replaceCurrentItem(std::shared_ptr<PreviewItem> item) = 0;

  // `handler` receives the player's time every `interval` while it plays, and when the time
  // jumps (a seek, a new item). Returns the id that removes it.
  virtual ObserverID addPeriodicTimeObserver(media::MediaTime interval,
                                             std::function<void(media::MediaTime)> handler) = 0;
  virtual void removeTimeObserver(ObserverID id) = 0;
};

}  // namespace brimlet
