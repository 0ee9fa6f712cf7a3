#pragma once

#include <stdexcept>

namespace brimlet {

// The webcam side's own failures; what() is the text shown to the user.
class WebcamError : public std::runtime_error {
 public:
  enum class Case { unavailable, noPicture, stoppedEarly, writeFailed };
  explicit WebcamError(Case which);
  Case which() const { return case_; }
  static const char* message(Case which);

 private:
  Case case_;
};

}  // namespace brimlet
