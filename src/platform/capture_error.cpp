#include "platform/capture_error.h"

#include <utility>

namespace brimlet::platform {

CaptureError::CaptureError(Case which, Step step, std::string detail)
    : std::runtime_error(detail.empty() ? "capture failed" : detail),
      case_(which),
      step_(step),
      detail_(std::move(detail)) {}

}  // namespace brimlet::platform
