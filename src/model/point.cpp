#include "model/point.h"

#include <string>

namespace brimlet {

JsonValue Point::toJson() const { return JsonValue::array({x, y}); }

Point Point::fromJson(const Decoder& decoder) {
  const std::vector<Decoder> elements = decoder.elements();
  if (elements.size() != 2) {
    decoder.fail("expected two numbers (x, y) but found " + std::to_string(elements.size()) +
                 " elements");
  }
  return {elements[0].as<double>(), elements[1].as<double>()};
}

}  // namespace brimlet
