#pragma once

#include <string>
#include <string_view>

#include "model/json_coding.h"

namespace brimlet {

// The one encoding of the recording folder's files (meta.json, events.json,
// cursors.json, audio-diagnostics.json): compact, keys sorted, dates in ISO
// 8601 with whole seconds. Throws JsonEncodingError for a NaN or infinite
// double, producing nothing. Stateless, so any thread may call it.
template <class T>
std::string encodeRecordingJson(const T& value) {
  return writeJson(toJsonValue(value), JsonStyle::compact);
}

// The one decoding of the recording folder's files: strict about the types of
// known keys, ignoring unknown ones. Throws JsonDecodingError naming the
// coding path and the reason. Stateless, so decodes may run at the same time.
template <class T>
T decodeRecordingJson(std::string_view bytes) {
  return decodeJson<T>(bytes);
}

}  // namespace brimlet
