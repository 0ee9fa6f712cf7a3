#include "media/media_error.h"

extern "C" {
#include <libavutil/error.h>
}

namespace brimlet {

MediaError::MediaError(std::string context, int code)
    : std::runtime_error(averrorText(code)), context_(std::move(context)), code_(code) {}

MediaError::MediaError(std::string context, const std::string& description)
    : std::runtime_error(description), context_(std::move(context)) {}

std::string averrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  if (av_strerror(code, text, sizeof text) < 0) return "error " + std::to_string(code);
  return text;
}

int checkAv(int code, const char* context) {
  if (code < 0) throw MediaError(context, code);
  return code;
}

}  // namespace brimlet
