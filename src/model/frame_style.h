#pragma once

#include <string>
#include <variant>
#include <vector>

#include "model/json_coding.h"
#include "model/rgb_color.h"

namespace brimlet {

// The background frame of a take: the fill behind the screen picture, the
// margin around it, its corner rounding and its drop shadow. Values are stored
// unchanged; the render settings apply the limits.
struct FrameStyle {
  // What lies behind the screen picture. In JSON an object with exactly one
  // key named after the case: {"gradient": {"top", "bottom"}}, {"color":
  // {"_0"}}, {"image": {"file"}} or {"none": {}}.
  struct Fill {
    enum class Kind { gradient, color, image, none };

    struct GradientFill {
      RGBColor top;
      RGBColor bottom;
      bool operator==(const GradientFill&) const = default;
    };
    struct ColorFill {
      RGBColor color;
      bool operator==(const ColorFill&) const = default;
    };
    // `file` is a name read from a look, so outside input: resolve it only
    // through fileInsideFolder (model/file_names.h).
    struct ImageFill {
      std::string file;
      bool operator==(const ImageFill&) const = default;
    };
    struct NoFill {
      bool operator==(const NoFill&) const = default;
    };

    // Alternatives in the order of Kind.
    std::variant<GradientFill, ColorFill, ImageFill, NoFill> value;

    // The default fill: the first gradient preset ("Indigo").
    Fill();

    static Fill gradient(RGBColor top, RGBColor bottom);
    static Fill color(RGBColor color);
    static Fill image(std::string file);
    static Fill none();

    Kind kind() const { return static_cast<Kind>(value.index()); }

    // The preset's name for a gradient or colour that equals one exactly,
    // else "Custom"; "Image" and "None" for the other cases.
    std::string displayName() const;

    bool operator==(const Fill&) const = default;

    static Fill fromJson(const Decoder& decoder);
    JsonValue toJson() const;
  };

  // A named gradient preset, identified by its name.
  struct Gradient {
    std::string name;
    RGBColor top;
    RGBColor bottom;
    bool operator==(const Gradient&) const = default;

    // The twelve presets; built on first use, then shared read-only by every
    // thread.
    static const std::vector<Gradient>& presets();
  };

  // A named solid-colour preset, identified by its name.
  struct Solid {
    std::string name;
    RGBColor color;
    bool operator==(const Solid&) const = default;

    static const std::vector<Solid>& presets();
  };

  Fill fill;
  double padding = 0.07;
  double cornerRadius = 14;
  double shadow = 0.45;

  bool operator==(const FrameStyle&) const = default;

  // Missing or null keys keep their defaults; every key is written.
  static FrameStyle fromJson(const Decoder& decoder);
  JsonValue toJson() const;
};

}  // namespace brimlet
