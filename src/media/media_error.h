#pragma once

#include <stdexcept>
#include <string>

namespace brimlet {

// An FFmpeg failure. what() is FFmpeg's own description of the error code
// (av_strerror), or a description of ours where FFmpeg reported no code;
// context() names the step that failed ("open recording.mov").
class MediaError : public std::runtime_error {
 public:
  MediaError(std::string context, int code);
  MediaError(std::string context, const std::string& description);

  const std::string& context() const { return context_; }
  // The AVERROR code, 0 where the failure was not an FFmpeg error code.
  int code() const { return code_; }

 private:
  std::string context_;
  int code_ = 0;
};

// av_strerror's text for an AVERROR code.
std::string averrorText(int code);

// Throws MediaError(context, code) when code is negative; returns it otherwise.
int checkAv(int code, const char* context);

}  // namespace brimlet
