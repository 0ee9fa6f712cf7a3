#pragma once

#include <QHash>
#include <QUuid>
#include <cstddef>

#include "model/recording_meta.h"

namespace brimlet {

// A lane of the editor's timeline: zooms, speed, webcam, keys, and one audio lane per recorded
// track, in this order.
struct PreviewLane {
  enum class Kind { zooms, speed, webcam, keys, audio };

  Kind kind = Kind::zooms;
  // Only meaningful for audio.
  AudioTrack::Kind audioKind = AudioTrack::Kind::system;

  static PreviewLane zooms() { return {Kind::zooms}; }
  static PreviewLane speed() { return {Kind::speed}; }
  static PreviewLane webcam() { return {Kind::webcam}; }
  static PreviewLane keys() { return {Kind::keys}; }
  static PreviewLane audio(AudioTrack::Kind track) { return {Kind::audio, track}; }

  friend bool operator==(const PreviewLane& a, const PreviewLane& b) {
    return a.kind == b.kind && (a.kind != Kind::audio || a.audioKind == b.audioKind);
  }
};

inline std::size_t qHash(const PreviewLane& lane, std::size_t seed = 0) {
  const int track = lane.kind == PreviewLane::Kind::audio ? static_cast<int>(lane.audioKind) : 0;
  return ::qHash(static_cast<int>(lane.kind) * 2 + track, seed);
}

// The selected block of one audio lane.
struct PreviewAudioSelection {
  AudioTrack::Kind kind = AudioTrack::Kind::system;
  QUuid id;

  bool operator==(const PreviewAudioSelection&) const = default;
};

}  // namespace brimlet
