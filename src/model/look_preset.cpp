#include "model/look_preset.h"

#include <algorithm>

#include "model/uuid_text.h"

namespace brimlet {

namespace {

double limitedMotionBlur(const std::optional<double>& value) {
  return std::clamp(value.value_or(0.0), 0.0, 1.0);
}

// The stored look, or the type's default for an absent one.
template <class T>
const T& orDefault(const std::optional<T>& value) {
  static const T fallback{};
  return value ? *value : fallback;
}

bool isImage(const FrameStyle& frame) { return frame.fill.kind() == FrameStyle::Fill::Kind::image; }

}  // namespace

LookPreset::LookPreset(std::string presetName, const RecordingEdit& edit)
    : id(QUuid::createUuid()),
      name(std::move(presetName)),
      format(edit.format.value_or(OutputFormat::wide)),
      frame(orDefault(edit.frame)),
      cursor(orDefault(edit.cursor)),
      webcam(orDefault(edit.webcam)),
      keys(edit.keys),
      motionBlur(limitedMotionBlur(edit.motionBlur)) {}

bool LookPreset::matchesEdit(const RecordingEdit& edit) const {
  if (format != edit.format.value_or(OutputFormat::wide)) return false;
  if (cursor != orDefault(edit.cursor)) return false;
  if (webcam != orDefault(edit.webcam)) return false;
  if (keys && (!edit.keys || *keys != *edit.keys)) return false;
  if (motionBlur && *motionBlur != limitedMotionBlur(edit.motionBlur)) return false;
  if (isImage(frame) && edit.frame && isImage(*edit.frame)) {
    return frame.padding == edit.frame->padding && frame.cornerRadius == edit.frame->cornerRadius &&
           frame.shadow == edit.frame->shadow;
  }
  return frame == orDefault(edit.frame);
}

LookPreset LookPreset::fromJson(const Decoder& decoder) {
  decoder.expectObject();
  LookPreset preset;
  const std::optional<QUuid> id = optionalUuid(decoder, "id");
  // Without an id, reading it as required throws the missing-key error.
  preset.id = id ? *id : QUuid(QString::fromStdString(decoder.required<std::string>("id")));
  preset.name = decoder.required<std::string>("name");
  preset.format = decoder.required<OutputFormat>("format");
  preset.frame = decoder.required<FrameStyle>("frame");
  preset.cursor = decoder.required<CursorStyle>("cursor");
  preset.webcam = decoder.required<WebcamStyle>("webcam");
  preset.keys = decoder.optional<KeystrokeStyle>("keys");
  preset.motionBlur = decoder.optional<double>("motionBlur");
  return preset;
}

JsonValue LookPreset::toJson() const {
  JsonValue out = {
      {"id", formatUuid(id)},          {"name", name},
      {"format", toJsonValue(format)}, {"frame", frame.toJson()},
      {"cursor", cursor.toJson()},     {"webcam", webcam.toJson()},
  };
  putOptional(out, "keys", keys);
  putOptional(out, "motionBlur", motionBlur);
  return out;
}

}  // namespace brimlet
