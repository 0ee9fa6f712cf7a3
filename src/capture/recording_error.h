#pragma once

#include <stdexcept>

namespace brimlet {

// A failure of the recording side itself: its screen, webcam and input
// recorders and its controller. It names what went wrong; the words a
// person reads are made from `which()` by describe() in
// recording_finishing.h. what() is a short technical tag, for logs.
class RecordingError : public std::runtime_error {
 public:
  enum class Case {
    sourceGone,     // the chosen window or display is gone before the start
    noSystemAudio,  // system audio is not allowed
    noFrames,       // the take ended without a single picture
    writeFailed,    // the picture could not be written
    webcamUnavailable,
    webcamNoPicture,
    webcamStoppedEarly,
    webcamWriteFailed,
    inputUnavailable,  // the desktop's mouse and keyboard cannot be listened to
  };

  explicit RecordingError(Case which);

  Case which() const { return case_; }

 private:
  Case case_;
};

}  // namespace brimlet
