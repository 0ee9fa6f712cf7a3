#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/json_coding.h"
#include "model/rect.h"

namespace brimlet {

// One recorded sound file of a take.
struct AudioTrack {
  // The kind also names the file: its stored text followed by ".caf".
  enum class Kind { system, microphone };

  Kind kind = Kind::system;
  // Where the file's first sample plays on the take's timeline, in seconds
  // from the origin; negative when the sound started before the first frame.
  double offset = 0;

  bool operator==(const AudioTrack&) const = default;

  JsonValue toJson() const;
  static AudioTrack fromJson(const Decoder& decoder);
};

struct WebcamTrack {
  // Where webcam.mov starts on the take's timeline, in seconds from the origin.
  double offset = 0;

  bool operator==(const WebcamTrack&) const = default;

  JsonValue toJson() const;
  static WebcamTrack fromJson(const Decoder& decoder);
};

// The take as a whole, stored as meta.json.
struct RecordingMeta {
  struct Source {
    enum class Kind { display, window };

    Kind kind = Kind::display;
    std::optional<std::uint32_t> displayID;  // display sources only
    std::optional<std::uint32_t> windowID;   // window sources only
    // Window sources only; a window may report an empty title.
    std::optional<std::string> title;
    std::optional<std::string> appName;

    bool operator==(const Source&) const = default;

    JsonValue toJson() const;
    static Source fromJson(const Decoder& decoder);
  };

  std::int64_t version = 1;
  Date createdAt;
  Source source;
  // The recorded area when the take started, in global screen points.
  Rect captureRect;
  double pointPixelScale = 1;
  std::int64_t videoWidth = 0;
  std::int64_t videoHeight = 0;
  std::int64_t frameRate = 60;
  // Host-clock seconds of the first screen frame; absent without one.
  std::optional<double> videoStartHostTime;
  // Length of recording.mov in seconds; 0 when unknown.
  double duration = 0;
  // Microphone before system; absent (never empty) without sound files.
  std::optional<std::vector<AudioTrack>> audio;
  std::optional<WebcamTrack> webcam;

  bool operator==(const RecordingMeta&) const = default;

  JsonValue toJson() const;
  static RecordingMeta fromJson(const Decoder& decoder);
};

template <>
struct EnumNames<AudioTrack::Kind> {
  static constexpr std::array<std::pair<AudioTrack::Kind, const char*>, 2> items{{
      {AudioTrack::Kind::system, "system"},
      {AudioTrack::Kind::microphone, "microphone"},
  }};
};

template <>
struct EnumNames<RecordingMeta::Source::Kind> {
  static constexpr std::array<std::pair<RecordingMeta::Source::Kind, const char*>, 2> items{{
      {RecordingMeta::Source::Kind::display, "display"},
      {RecordingMeta::Source::Kind::window, "window"},
  }};
};

}  // namespace brimlet
