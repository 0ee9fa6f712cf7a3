#include "capture/webcam_error.h"

namespace brimlet {

WebcamError::WebcamError(Case which) : std::runtime_error(message(which)), case_(which) {}

const char* WebcamError::message(Case which) {
  switch (which) {
    case Case::unavailable:
      return "The selected webcam is not available. Connect it or pick another one.";
    case Case::noPicture:
      return "The webcam does not deliver a picture.";
    case Case::stoppedEarly:
      return "The webcam stopped before the recording ended.";
    case Case::writeFailed:
      return "The webcam picture could not be written.";
  }
  return "";
}

}  // namespace brimlet
