#pragma once

// A mouse reports up to a thousand moves a second; a take keeps at most one
// move or drag per 1/240 s, the newest of each stretch, so that long takes
// do not fill memory with positions nobody can see.

#include <optional>

#include "model/input_event.h"

namespace brimlet {

class MoveThrottle {
 public:
  static constexpr double kInterval = 1.0 / 240;

  // A move or drag (t in host seconds): returned when it may be kept now;
  // otherwise held back as the pending one, replacing an earlier pending
  // one, and none is returned.
  std::optional<InputEvent> pass(const InputEvent& move);
  // The move held back, if any; called before every other event and at the
  // end, so that the last position of each movement is kept in order.
  std::optional<InputEvent> flush();
  void reset();

 private:
  std::optional<double> lastKept_;
  std::optional<InputEvent> pending_;
};

}  // namespace brimlet
