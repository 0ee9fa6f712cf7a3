#include "model/recording_edit.h"

#include <algorithm>

#include "model/recording_bundle.h"
#include "platform/regular_file.h"

namespace brimlet {

RecordingEditError::RecordingEditError(Case kind, const std::string& message, std::string text,
                                       std::int64_t version)
    : std::runtime_error(message), kind_(kind), text_(std::move(text)), version_(version) {}

RecordingEditError RecordingEditError::unreadable(const std::string& text) {
  return RecordingEditError(Case::unreadable, "edit.json cannot be read: " + text, text, 0);
}

RecordingEditError RecordingEditError::newerVersion(std::int64_t version) {
  return RecordingEditError(
      Case::newerVersion,
      "edit.json has version " + std::to_string(version) + ", which needs a newer Brimlet.", {},
      version);
}

std::string RecordingEdit::encodeJSON(const RecordingEdit& edit) {
  return writeJson(edit.toJson(), JsonStyle::pretty);
}

RecordingEdit RecordingEdit::decodeJSON(std::string_view bytes) {
  RecordingEdit edit;
  try {
    edit = decodeRecordingJson<RecordingEdit>(bytes);
  } catch (const JsonDecodingError& error) {
    // what() is the coding path, ": " and the reason, or the reason alone at
    // the top level.
    throw RecordingEditError::unreadable(error.what());
  }
  // Older and unnumbered versions are read as they are; only newer ones are
  // refused.
  if (edit.version > currentVersion) throw RecordingEditError::newerVersion(edit.version);
  return edit;
}

std::optional<RecordingEdit> RecordingEdit::readEditOrNone(const RecordingBundle& bundle) {
  std::string bytes;
  try {
    bytes = platform::readRegularFile(bundle.editFile(), platform::RecordingFileLimits::editJson);
  } catch (const platform::FileReadError& error) {
    if (error.code() == std::errc::no_such_file_or_directory) return std::nullopt;
    throw RecordingEditError::unreadable(error.reason());
  }
  return decodeJSON(bytes);
}

TrimRange RecordingEdit::trimRange(double duration) const {
  const double shortest = std::min(duration, 0.5);
  const double start = std::min(std::max(trimStart.value_or(0), 0.0), duration - shortest);
  const double end = std::min(duration, std::max(trimEnd.value_or(duration), start + shortest));
  return {start, end};
}

void RecordingEdit::setCursorStyle(const CursorStyle& style) {
  cursor = style == CursorStyle() ? std::nullopt : std::optional<CursorStyle>(style);
}

void RecordingEdit::setWebcamStyle(const WebcamStyle& style) {
  webcam = style == WebcamStyle() ? std::nullopt : std::optional<WebcamStyle>(style);
}

std::optional<std::vector<AudioSpan>> RecordingEdit::audioSpansForKind(
    AudioTrack::Kind kind) const {
  if (!audioSpans) return std::nullopt;
  const auto entry = audioSpans->find(std::string(enumName(kind)));
  if (entry == audioSpans->end()) return std::nullopt;
  return entry->second;
}

void RecordingEdit::setAudioSpansForKind(std::optional<std::vector<AudioSpan>> spans,
                                         AudioTrack::Kind kind) {
  std::map<std::string, std::vector<AudioSpan>> entries =
      audioSpans.value_or(std::map<std::string, std::vector<AudioSpan>>());
  const std::string key(enumName(kind));
  if (spans) {
    entries[key] = std::move(*spans);
  } else {
    entries.erase(key);
  }
  audioSpans = entries.empty() ? std::nullopt : std::optional(std::move(entries));
}

RecordingEdit RecordingEdit::fromJson(const Decoder& decoder) {
  decoder.expectObject();
  RecordingEdit edit;
  edit.version = decoder.optional<std::int64_t>("version").value_or(1);
  edit.trimStart = decoder.optional<double>("trimStart");
  edit.trimEnd = decoder.optional<double>("trimEnd");
  edit.zooms = decoder.optional<std::vector<ZoomSegment>>("zooms");
  edit.systemVolume = decoder.optional<double>("systemVolume");
  edit.microphoneVolume = decoder.optional<double>("microphoneVolume");
  edit.webcam = decoder.optional<WebcamStyle>("webcam");
  edit.format = decoder.optional<OutputFormat>("format");
  edit.frame = decoder.optional<FrameStyle>("frame");
  edit.cursor = decoder.optional<CursorStyle>("cursor");
  edit.zoomAmount = decoder.optional<double>("zoomAmount");
  edit.webcamSpans = decoder.optional<std::vector<WebcamSpan>>("webcamSpans");
  edit.audioSpans = decoder.optional<std::map<std::string, std::vector<AudioSpan>>>("audioSpans");
  edit.keys = decoder.optional<KeystrokeStyle>("keys");
  edit.keySpans = decoder.optional<std::vector<KeySpan>>("keySpans");
  edit.speedSpans = decoder.optional<std::vector<SpeedSpan>>("speedSpans");
  edit.motionBlur = decoder.optional<double>("motionBlur");
  return edit;
}

JsonValue RecordingEdit::toJson() const {
  JsonValue out = JsonValue::object();
  out["version"] = version;
  putOptional(out, "trimStart", trimStart);
  putOptional(out, "trimEnd", trimEnd);
  putOptional(out, "zooms", zooms);
  putOptional(out, "systemVolume", systemVolume);
  putOptional(out, "microphoneVolume", microphoneVolume);
  putOptional(out, "webcam", webcam);
  putOptional(out, "format", format);
  putOptional(out, "frame", frame);
  putOptional(out, "cursor", cursor);
  putOptional(out, "zoomAmount", zoomAmount);
  putOptional(out, "webcamSpans", webcamSpans);
  putOptional(out, "audioSpans", audioSpans);
  putOptional(out, "keys", keys);
  putOptional(out, "keySpans", keySpans);
  putOptional(out, "speedSpans", speedSpans);
  putOptional(out, "motionBlur", motionBlur);
  return out;
}

}  // namespace brimlet
