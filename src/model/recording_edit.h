#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/audio_span.h"
#include "model/cursor_style.h"
#include "model/frame_style.h"
#include "model/json_coding.h"
#include "model/key_span.h"
#include "model/keystroke_style.h"
#include "model/output_format.h"
#include "model/recording_meta.h"
#include "model/speed_span.h"
#include "model/webcam_span.h"
#include "model/webcam_style.h"
#include "model/zoom_segment.h"

namespace brimlet {

struct RecordingBundle;

// The reader's errors. what() is the message shown to the user and written
// for agents.
class RecordingEditError : public std::runtime_error {
 public:
  enum class Case { unreadable, newerVersion };

  // "edit.json cannot be read: <text>"
  static RecordingEditError unreadable(const std::string& text);
  // "edit.json has version <version>, which needs a newer Brimlet."
  static RecordingEditError newerVersion(std::int64_t version);

  Case kind() const { return kind_; }
  // The payload of unreadable; empty for newerVersion.
  const std::string& text() const { return text_; }
  // The payload of newerVersion; 0 for unreadable.
  std::int64_t version() const { return version_; }

 private:
  RecordingEditError(Case kind, const std::string& message, std::string text, std::int64_t version);

  Case kind_;
  std::string text_;
  std::int64_t version_;
};

// The kept part of a take on the source timeline, in seconds.
struct TrimRange {
  double start = 0;
  double end = 0;
  bool operator==(const TrimRange&) const = default;
};

// Everything the user changed about a take: the contents of edit.json. An
// absent field means "not edited"; its users apply the default, so the edit
// holds exactly what the file said and writes it back unchanged.
struct RecordingEdit {
  // The version this build writes; files with a higher version are refused.
  static constexpr std::int64_t currentVersion = 1;

  std::int64_t version = currentVersion;
  std::optional<double> trimStart;
  std::optional<double> trimEnd;
  // Absent: the automatic zooms; empty: no zoom at all.
  std::optional<std::vector<ZoomSegment>> zooms;
  std::optional<double> systemVolume;
  std::optional<double> microphoneVolume;
  std::optional<WebcamStyle> webcam;
  std::optional<OutputFormat> format;
  std::optional<FrameStyle> frame;
  std::optional<CursorStyle> cursor;
  std::optional<double> zoomAmount;
  // Absent: the bubble shows throughout; empty: never.
  std::optional<std::vector<WebcamSpan>> webcamSpans;
  // Keyed by the stored name of AudioTrack::Kind; other keys are kept as read.
  std::optional<std::map<std::string, std::vector<AudioSpan>>> audioSpans;
  std::optional<KeystrokeStyle> keys;
  // Absent: the overlay shows throughout; empty: never.
  std::optional<std::vector<KeySpan>> keySpans;
  std::optional<std::vector<SpeedSpan>> speedSpans;
  std::optional<double> motionBlur;

  bool operator==(const RecordingEdit&) const = default;

  // Pretty-printed with sorted keys; the same edit always gives the same
  // bytes. Throws JsonEncodingError for a non-finite number. Writing the file
  // is the caller's job.
  static std::string encodeJSON(const RecordingEdit& edit);
  // Throws RecordingEditError: unreadable for anything that does not decode,
  // newerVersion for a version of 2 or more. Pure; any thread may call it.
  static RecordingEdit decodeJSON(std::string_view bytes);
  // The recording's edit.json, or none when the folder has none yet (the
  // take then renders as recorded). An edit.json that is there but cannot
  // be read (not a regular file, over its size limit, no permission) throws
  // RecordingEditError::unreadable with the reason, as one that does not
  // decode does (see decodeJSON).
  static std::optional<RecordingEdit> readEditOrNone(const RecordingBundle& bundle);

  // `duration` is the take's duration in seconds, finite and not negative.
  // The range lies within 0...duration and is at least min(duration, 0.5)
  // long.
  TrimRange trimRange(double duration) const;

  // Store a look, or make it absent when it equals the default.
  void setCursorStyle(const CursorStyle& style);
  void setWebcamStyle(const WebcamStyle& style);

  // The blocks of one track; none when it has no entry. An empty list is
  // returned as an empty list.
  std::optional<std::vector<AudioSpan>> audioSpansForKind(AudioTrack::Kind kind) const;
  // None removes the kind's entry; audioSpans becomes absent when empty.
  void setAudioSpansForKind(std::optional<std::vector<AudioSpan>> spans, AudioTrack::Kind kind);

  static RecordingEdit fromJson(const Decoder& decoder);
  JsonValue toJson() const;
};

}  // namespace brimlet
