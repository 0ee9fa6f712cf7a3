#include "model/time_span.h"

#include "model/uuid_text.h"

namespace brimlet {

QUuid decodeSpanId(const Decoder& object) {
  if (const auto id = optionalUuid(object, "id")) return *id;
  return QUuid::createUuid();
}

JsonValue encodeSpanBase(const QUuid& id, double start, double end) {
  JsonValue out = JsonValue::object();
  out["id"] = formatUuid(id);
  out["start"] = start;
  out["end"] = end;
  return out;
}

}  // namespace brimlet
