#include "model/cursor_style.h"

#include <string>

namespace brimlet {

const RGBColor& CursorStyle::defaultClickColor() {
  static const RGBColor color = parseHexColor("#0A84FF");
  return color;
}

CursorStyle CursorStyle::fromJson(const Decoder& decoder) {
  decoder.expectObject();
  CursorStyle style;
  style.scale = decoder.optional<double>("scale").value_or(style.scale);
  style.hidden = decoder.optional<bool>("hidden").value_or(style.hidden);
  style.kind = decoder.optional<Kind>("kind").value_or(style.kind);
  style.color = decoder.optional<RGBColor>("color");
  style.ripple = decoder.optional<bool>("ripple").value_or(style.ripple);
  style.highlight = decoder.optional<bool>("highlight").value_or(style.highlight);
  style.clickColor = decoder.optional<RGBColor>("clickColor");
  style.hidesWhenIdle = decoder.optional<bool>("hidesWhenIdle").value_or(style.hidesWhenIdle);
  style.idleDelay = decoder.optional<double>("idleDelay").value_or(style.idleDelay);
  style.clickSound = decoder.optional<bool>("clickSound").value_or(style.clickSound);
  style.clickVolume = decoder.optional<double>("clickVolume").value_or(style.clickVolume);
  return style;
}

JsonValue CursorStyle::toJson() const {
  JsonValue out = JsonValue::object();
  out["scale"] = scale;
  out["hidden"] = hidden;
  out["kind"] = toJsonValue(kind);
  putOptional(out, "color", color);
  out["ripple"] = ripple;
  out["highlight"] = highlight;
  putOptional(out, "clickColor", clickColor);
  out["hidesWhenIdle"] = hidesWhenIdle;
  out["idleDelay"] = idleDelay;
  out["clickSound"] = clickSound;
  out["clickVolume"] = clickVolume;
  return out;
}

}  // namespace brimlet
