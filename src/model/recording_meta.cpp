#include "model/recording_meta.h"

namespace brimlet {

JsonValue AudioTrack::toJson() const {
  return JsonValue::object({{"kind", toJsonValue(kind)}, {"offset", offset}});
}

AudioTrack AudioTrack::fromJson(const Decoder& decoder) {
  return {decoder.required<Kind>("kind"), decoder.required<double>("offset")};
}

JsonValue WebcamTrack::toJson() const { return JsonValue::object({{"offset", offset}}); }

WebcamTrack WebcamTrack::fromJson(const Decoder& decoder) {
  return {decoder.required<double>("offset")};
}

JsonValue RecordingMeta::Source::toJson() const {
  JsonValue out = JsonValue::object({{"kind", toJsonValue(kind)}});
  putOptional(out, "displayID", displayID);
  putOptional(out, "windowID", windowID);
  putOptional(out, "title", title);
  putOptional(out, "appName", appName);
  return out;
}

RecordingMeta::Source RecordingMeta::Source::fromJson(const Decoder& decoder) {
  Source source;
  source.kind = decoder.required<Kind>("kind");
  source.displayID = decoder.optional<std::uint32_t>("displayID");
  source.windowID = decoder.optional<std::uint32_t>("windowID");
  source.title = decoder.optional<std::string>("title");
  source.appName = decoder.optional<std::string>("appName");
  return source;
}

JsonValue RecordingMeta::toJson() const {
  JsonValue out = JsonValue::object({
      {"version", version},
      {"createdAt", toJsonValue(createdAt)},
      {"source", source.toJson()},
      {"captureRect", captureRect.toJson()},
      {"pointPixelScale", pointPixelScale},
      {"videoWidth", videoWidth},
      {"videoHeight", videoHeight},
      {"frameRate", frameRate},
      {"duration", duration},
  });
  putOptional(out, "videoStartHostTime", videoStartHostTime);
  putOptional(out, "audio", audio);
  putOptional(out, "webcam", webcam);
  return out;
}

RecordingMeta RecordingMeta::fromJson(const Decoder& decoder) {
  RecordingMeta meta;
  meta.version = decoder.required<std::int64_t>("version");
  meta.createdAt = decoder.required<Date>("createdAt");
  meta.source = decoder.required<Source>("source");
  meta.captureRect = decoder.required<Rect>("captureRect");
  meta.pointPixelScale = decoder.required<double>("pointPixelScale");
  meta.videoWidth = decoder.required<std::int64_t>("videoWidth");
  meta.videoHeight = decoder.required<std::int64_t>("videoHeight");
  meta.frameRate = decoder.required<std::int64_t>("frameRate");
  meta.videoStartHostTime = decoder.optional<double>("videoStartHostTime");
  meta.duration = decoder.required<double>("duration");
  meta.audio = decoder.optional<std::vector<AudioTrack>>("audio");
  meta.webcam = decoder.optional<WebcamTrack>("webcam");
  return meta;
}

}  // namespace brimlet
