#include "model/frame_style.h"

#include <array>
#include <string_view>

namespace brimlet {

namespace {

constexpr std::array<std::string_view, 4> kFillKeys = {"gradient", "color", "image", "none"};

}  // namespace

FrameStyle::Fill::Fill() {
  const Gradient& first = Gradient::presets().front();
  value = GradientFill{first.top, first.bottom};
}

FrameStyle::Fill FrameStyle::Fill::gradient(RGBColor top, RGBColor bottom) {
  Fill fill;
  fill.value = GradientFill{top, bottom};
  return fill;
}

FrameStyle::Fill FrameStyle::Fill::color(RGBColor color) {
  Fill fill;
  fill.value = ColorFill{color};
  return fill;
}

FrameStyle::Fill FrameStyle::Fill::image(std::string file) {
  Fill fill;
  fill.value = ImageFill{std::move(file)};
  return fill;
}

FrameStyle::Fill FrameStyle::Fill::none() {
  Fill fill;
  fill.value = NoFill{};
  return fill;
}

std::string FrameStyle::Fill::displayName() const {
  if (const auto* gradientFill = std::get_if<GradientFill>(&value)) {
    for (const Gradient& preset : Gradient::presets()) {
      if (preset.top == gradientFill->top && preset.bottom == gradientFill->bottom) {
        return preset.name;
      }
    }
    return "Custom";
  }
  if (const auto* colorFill = std::get_if<ColorFill>(&value)) {
    for (const Solid& preset : Solid::presets()) {
      if (preset.color == colorFill->color) return preset.name;
    }
    return "Custom";
  }
  if (std::holds_alternative<ImageFill>(value)) return "Image";
  return "None";
}

FrameStyle::Fill FrameStyle::Fill::fromJson(const Decoder& decoder) {
  decoder.expectObject();
  std::optional<std::pair<std::string, Decoder>> counted;
  int count = 0;
  for (auto& member : decoder.members()) {
    for (const std::string_view key : kFillKeys) {
      if (member.first == key) {
        ++count;
        counted.emplace(std::move(member));
        break;
      }
    }
  }
  if (count != 1) decoder.fail("Invalid number of keys found, expected one.");
  const auto& [key, payload] = *counted;
  payload.expectObject();
  if (key == "gradient") {
    return gradient(payload.required<RGBColor>("top"), payload.required<RGBColor>("bottom"));
  }
  if (key == "color") return color(payload.required<RGBColor>("_0"));
  if (key == "image") return image(payload.required<std::string>("file"));
  return none();
}

JsonValue FrameStyle::Fill::toJson() const {
  JsonValue payload = JsonValue::object();
  if (const auto* gradientFill = std::get_if<GradientFill>(&value)) {
    payload["top"] = gradientFill->top.toJson();
    payload["bottom"] = gradientFill->bottom.toJson();
  } else if (const auto* colorFill = std::get_if<ColorFill>(&value)) {
    payload["_0"] = colorFill->color.toJson();
  } else if (const auto* imageFill = std::get_if<ImageFill>(&value)) {
    payload["file"] = imageFill->file;
  }
  JsonValue out = JsonValue::object();
  out[std::string(kFillKeys[value.index()])] = std::move(payload);
  return out;
}

const std::vector<FrameStyle::Gradient>& FrameStyle::Gradient::presets() {
  static const std::vector<Gradient> table = [] {
    const std::array<std::array<const char*, 3>, 12> rows = {{
        {"Indigo", "#5E3DD9", "#1C78F2"},
        {"Sunset", "#FF7A59", "#D6336C"},
        {"Mint", "#38C99B", "#1F7ED6"},
        {"Peach", "#FFB88C", "#FF6F91"},
        {"Graphite", "#4A4A52", "#16161A"},
        {"Sand", "#E9DCC4", "#C7B08C"},
        {"Ocean", "#0F9BD7", "#0B3D91"},
        {"Lime", "#C7F464", "#2FA36B"},
        {"Grape", "#A46BF5", "#5B2BBF"},
        {"Rose", "#FFC3D0", "#FF7AA2"},
        {"Night", "#28306B", "#0A0C1F"},
        {"Ember", "#FFCC33", "#FF5E3A"},
    }};
    std::vector<Gradient> out;
    for (const auto& [name, top, bottom] : rows) {
      out.push_back({name, parseHexColor(top), parseHexColor(bottom)});
    }
    return out;
  }();
  return table;
}

const std::vector<FrameStyle::Solid>& FrameStyle::Solid::presets() {
  static const std::vector<Solid> table = [] {
    const std::array<std::array<const char*, 2>, 12> rows = {{
        {"White", "#FFFFFF"},
        {"Paper", "#F2EFE8"},
        {"Silver", "#C9CCD1"},
        {"Graphite", "#2B2B30"},
        {"Black", "#0B0B0D"},
        {"Blue", "#1C78F2"},
        {"Red", "#E5483B"},
        {"Orange", "#FF8A3D"},
        {"Yellow", "#FFD43B"},
        {"Green", "#2FB36B"},
        {"Teal", "#13A8A8"},
        {"Purple", "#7A4DDB"},
    }};
    std::vector<Solid> out;
    for (const auto& [name, color] : rows) out.push_back({name, parseHexColor(color)});
    return out;
  }();
  return table;
}

FrameStyle FrameStyle::fromJson(const Decoder& decoder) {
  decoder.expectObject();
  FrameStyle style;
  style.fill = decoder.optional<Fill>("fill").value_or(style.fill);
  style.padding = decoder.optional<double>("padding").value_or(style.padding);
  style.cornerRadius = decoder.optional<double>("cornerRadius").value_or(style.cornerRadius);
  style.shadow = decoder.optional<double>("shadow").value_or(style.shadow);
  return style;
}

JsonValue FrameStyle::toJson() const {
  JsonValue out = JsonValue::object();
  out["fill"] = fill.toJson();
  out["padding"] = padding;
  out["cornerRadius"] = cornerRadius;
  out["shadow"] = shadow;
  return out;
}

}  // namespace brimlet
