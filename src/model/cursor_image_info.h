#pragma once

#include <cstdint>
#include <string>

#include "model/json_coding.h"

namespace brimlet {

// One entry of cursors/cursors.json: a distinct cursor image of the take.
// Sizes are in points; the PNG may hold more pixels (a high-resolution
// cursor), and may be missing when the image had no form that converts.
struct CursorImageInfo {
  // 0 for the first distinct image of the take, counting up by one.
  std::int64_t id = 0;
  // The PNG's name inside the "cursors" folder. Read from a file it is
  // outside input: open it only through fileInsideFolder.
  std::string file;
  double hotSpotX = 0;  // from the image's left edge
  double hotSpotY = 0;  // from the image's top edge
  double width = 0;
  double height = 0;

  bool operator==(const CursorImageInfo&) const = default;

  // "cursor-" + id + ".png", the name the capture side gives each image.
  static std::string fileNameForId(std::int64_t id);

  JsonValue toJson() const;
  static CursorImageInfo fromJson(const Decoder& decoder);
};

}  // namespace brimlet
