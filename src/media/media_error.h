#pragma once

#include <stdexcept>
#include <string>

namespace brimlet {

// An FFmpeg failure. description() is FFmpeg's own text for the error code
// (av_strerror), or a text of ours where FFmpeg reported no code; file()
// names the file it happened to, when there is one. what() is the text
// people read: "recording.mov: Invalid data found when processing input",
// or the description alone without a file. context() names the step that
// failed ("open recording.mov").
class MediaError : public std::runtime_error {
 public:
  MediaError(std::string context, int code);
  MediaError(std::string context, const std::string& description);
  // A failure of `step` ("open", "decode") on the file named `file`.
  MediaError(const std::string& file, const std::string& step, int code);
  MediaError(const std::string& file, const std::string& step, const std::string& description);

  const std::string& context() const { return context_; }
  const std::string& file() const { return file_; }
  const std::string& description() const { return description_; }
  // The AVERROR code, 0 where the failure was not an FFmpeg error code.
  int code() const { return code_; }

 private:
  std::string context_;
  std::string file_;
  std::string description_;
  int code_ = 0;
};

// av_strerror's text for an AVERROR code.
std::string averrorText(int code);

// Throws MediaError(context, code) when code is negative; returns it otherwise.
int checkAv(int code, const char* context);
// Throws MediaError(file, step, code) when code is negative; returns it otherwise.
int checkAv(int code, const std::string& file, const char* step);

}  // namespace brimlet
