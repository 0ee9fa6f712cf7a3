#include "capture/recording_error.h"

namespace brimlet {

namespace {

const char* tag(RecordingError::Case which) {
  using Case = RecordingError::Case;
  switch (which) {
    case Case::sourceGone:
      return "recording: source gone";
    case Case::noSystemAudio:
      return "recording: system audio not allowed";
    case Case::noFrames:
      return "recording: no frames";
    case Case::writeFailed:
      return "recording: write failed";
    case Case::webcamUnavailable:
      return "webcam: unavailable";
    case Case::webcamNoPicture:
      return "webcam: no picture";
    case Case::webcamStoppedEarly:
      return "webcam: stopped early";
    case Case::webcamWriteFailed:
      return "webcam: write failed";
    case Case::inputUnavailable:
      return "input: cannot listen";
  }
  return "recording";
}

}  // namespace

RecordingError::RecordingError(Case which) : std::runtime_error(tag(which)), case_(which) {}

}  // namespace brimlet
