#include "model/cursor_image_info.h"

namespace brimlet {

std::string CursorImageInfo::fileNameForId(std::int64_t id) {
  return "cursor-" + std::to_string(id) + ".png";
}

JsonValue CursorImageInfo::toJson() const {
  return JsonValue::object({{"id", id},
                            {"file", file},
                            {"hotSpotX", hotSpotX},
                            {"hotSpotY", hotSpotY},
                            {"width", width},
                            {"height", height}});
}

CursorImageInfo CursorImageInfo::fromJson(const Decoder& decoder) {
  return {decoder.required<std::int64_t>("id"), decoder.required<std::string>("file"),
          decoder.required<double>("hotSpotX"), decoder.required<double>("hotSpotY"),
          decoder.required<double>("width"),    decoder.required<double>("height")};
}

}  // namespace brimlet
