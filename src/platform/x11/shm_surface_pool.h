#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/screen/screen_capture.h"

namespace brimlet::platform::x11 {

// Picture buffers shared with the X server through MIT-SHM (memory files
// passed to the server), so that a grab is one request and no copy over the
// socket. A surface handed out as a ScreenImage comes back to the pool when
// the image goes; the pool's memory lives until the last image is gone, even
// after the pool itself.
class ShmSurfacePool {
 public:
  // `count` surfaces of width x height 32-bit pixels, attached to the server
  // of `connection`. Throws CaptureError (serverUnavailable) when the server
  // cannot share memory.
  ShmSurfacePool(xcb_connection_t* connection, int count, int width, int height);
  // Detaches the surfaces from the server; the connection must still be open.
  ~ShmSurfacePool();
  ShmSurfacePool(const ShmSurfacePool&) = delete;
  ShmSurfacePool& operator=(const ShmSurfacePool&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }

  struct Surface {
    xcb_shm_seg_t segment = 0;
    std::uint8_t* pixels = nullptr;
  };
  // A free surface, or none when every one is out (the consumer is behind).
  // The surface stays the caller's until it is handed out with `image` or
  // given back with `release`.
  const Surface* acquire();
  void release(const Surface* surface);
  // The surface as an image of the pool's size; it returns to the pool with
  // the last copy of the image.
  std::shared_ptr<const ScreenImage> image(const Surface* surface);

 private:
  struct Shared;
  xcb_connection_t* connection_;
  int width_;
  int height_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace brimlet::platform::x11
