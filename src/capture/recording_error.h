#pragma once

#include <stdexcept>

namespace brimlet {

// The recording controller's own failures; what() is the text shown to the
// user.
class RecordingError : public std::runtime_error {
 public:
  enum class Case { sourceGone, noSystemAudio, noFrames, writeFailed };

  explicit RecordingError(Case which);

  Case which() const { return case_; }

  static const char* message(Case which);

 private:
  Case case_;
};

}  // namespace brimlet
