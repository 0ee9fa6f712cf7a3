#pragma once

// A video source of the test's own on the PipeWire daemon of
// $XDG_RUNTIME_DIR, made the way a compositor's screen cast is: BGRx
// pictures of one colour about 30 times a second, each with a header that
// gives its time on the monotonic clock and cursor metadata (a 16×16 opaque
// red pointer with its hot spot at 3, 4, moving right by one pixel a frame
// along the row y = 20).

#include <QRgb>
#include <cstdint>
#include <memory>

namespace brimlet::fixtures {

class PipeWireTestSource {
 public:
  static constexpr int kCursorSide = 16;
  static constexpr int kHotSpotX = 3;
  static constexpr int kHotSpotY = 4;
  static constexpr int kCursorRow = 20;

  PipeWireTestSource(int width, int height, QRgb colour);
  ~PipeWireTestSource();
  PipeWireTestSource(const PipeWireTestSource&) = delete;
  PipeWireTestSource& operator=(const PipeWireTestSource&) = delete;

  // The source's node, once the daemon has made it (waits up to 10 s); 0
  // when there is none.
  std::uint32_t nodeID();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace brimlet::fixtures
