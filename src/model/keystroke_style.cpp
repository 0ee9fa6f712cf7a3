#include "model/keystroke_style.h"

namespace brimlet {

KeystrokeStyle KeystrokeStyle::fromJson(const Decoder& decoder) {
  decoder.expectObject();
  KeystrokeStyle style;
  style.hidden = decoder.optional<bool>("hidden").value_or(style.hidden);
  style.font = decoder.optional<std::string>("font");
  style.fontSize = decoder.optional<double>("fontSize").value_or(style.fontSize);
  style.textColor = decoder.optional<RGBColor>("textColor").value_or(style.textColor);
  style.background = decoder.optional<RGBColor>("background").value_or(style.background);
  style.backgroundOpacity =
      decoder.optional<double>("backgroundOpacity").value_or(style.backgroundOpacity);
  style.position = decoder.optional<Position>("position").value_or(style.position);
  style.spacing = decoder.optional<double>("spacing").value_or(style.spacing);
  style.duration = decoder.optional<double>("duration").value_or(style.duration);
  return style;
}

JsonValue KeystrokeStyle::toJson() const {
  JsonValue out = JsonValue::object();
  out["hidden"] = hidden;
  putOptional(out, "font", font);
  out["fontSize"] = fontSize;
  out["textColor"] = textColor.toJson();
  out["background"] = background.toJson();
  out["backgroundOpacity"] = backgroundOpacity;
  out["position"] = toJsonValue(position);
  out["spacing"] = spacing;
  out["duration"] = duration;
  return out;
}

}  // namespace brimlet
