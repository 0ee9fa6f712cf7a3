#include "model/webcam_style.h"

#include <string>

namespace brimlet {

namespace {

template <class E>
struct StrictName {
  E value;
  static const char* typeName();
  static StrictName fromJson(const Decoder& decoder) {
    const std::string name = decoder.as<std::string>();
    if (const auto item = enumFromName<E>(name)) return {*item};
    decoder.fail(std::string("cannot initialize ") + typeName() + " from invalid value \"" + name +
                 "\"");
  }
};

template <>
const char* StrictName<WebcamStyle::Shape>::typeName() {
  return "WebcamStyle.Shape";
}
template <>
const char* StrictName<WebcamStyle::Corner>::typeName() {
  return "WebcamStyle.Corner";
}

template <class E>
std::optional<E> optionalStrict(const Decoder& object, std::string_view key) {
  if (const auto name = object.optional<StrictName<E>>(key)) return name->value;
  return std::nullopt;
}

}  // namespace

std::optional<WebcamStyle::Shape> optionalWebcamShape(const Decoder& object, std::string_view key) {
  return optionalStrict<WebcamStyle::Shape>(object, key);
}

std::optional<WebcamStyle::Corner> optionalWebcamCorner(const Decoder& object,
                                                        std::string_view key) {
  return optionalStrict<WebcamStyle::Corner>(object, key);
}

WebcamStyle WebcamStyle::fromJson(const Decoder& decoder) {
  decoder.expectObject();
  WebcamStyle style;
  style.hidden = decoder.optional<bool>("hidden").value_or(style.hidden);
  style.shape = optionalWebcamShape(decoder, "shape").value_or(style.shape);
  style.corner = optionalWebcamCorner(decoder, "corner").value_or(style.corner);
  style.size = decoder.optional<double>("size").value_or(style.size);
  style.cornerRadius = decoder.optional<double>("cornerRadius").value_or(style.cornerRadius);
  return style;
}

JsonValue WebcamStyle::toJson() const {
  JsonValue out = JsonValue::object();
  out["hidden"] = hidden;
  out["shape"] = toJsonValue(shape);
  out["corner"] = toJsonValue(corner);
  out["size"] = size;
  out["cornerRadius"] = cornerRadius;
  return out;
}

}  // namespace brimlet
