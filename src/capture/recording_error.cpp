#include "capture/recording_error.h"

namespace brimlet {

RecordingError::RecordingError(Case which) : std::runtime_error(message(which)), case_(which) {}

const char* RecordingError::message(Case which) {
  switch (which) {
    case Case::sourceGone:
      return "The chosen window or display is no longer available. Choose another one.";
    case Case::noSystemAudio:
      return "The display server does not let Brimlet read the screen. See Settings > "
             "Permissions.";
    case Case::noFrames:
      return "The recording has no picture: the source sent no frames.";
    case Case::writeFailed:
      return "The picture could not be written to the recording file.";
  }
  return "";
}

}  // namespace brimlet
