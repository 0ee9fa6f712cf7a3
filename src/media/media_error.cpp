#include "media/media_error.h"

extern "C" {
#include <libavutil/error.h>
}

namespace brimlet {

namespace {

std::string named(const std::string& file, const std::string& text) {
  return file.empty() ? text : file + ": " + text;
}

}  // namespace

MediaError::MediaError(std::string context, int code)
    : MediaError(std::move(context), averrorText(code)) {
  code_ = code;
}

MediaError::MediaError(std::string context, const std::string& description)
    : std::runtime_error(description), context_(std::move(context)), description_(description) {}

MediaError::MediaError(const std::string& file, const std::string& step, int code)
    : MediaError(file, step, averrorText(code)) {
  code_ = code;
}

MediaError::MediaError(const std::string& file, const std::string& step,
                       const std::string& description)
    : std::runtime_error(named(file, description)),
      context_(file.empty() ? step : step + " " + file),
      file_(file),
      description_(description) {}

std::string averrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  if (av_strerror(code, text, sizeof text) < 0) return "error " + std::to_string(code);
  return text;
}

int checkAv(int code, const char* context) {
  if (code < 0) throw MediaError(context, code);
  return code;
}

int checkAv(int code, const std::string& file, const char* step) {
  if (code < 0) throw MediaError(file, step, code);
  return code;
}

}  // namespace brimlet
