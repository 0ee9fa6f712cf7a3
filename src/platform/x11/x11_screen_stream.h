#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <memory>
#include <optional>

#include "platform/poll_thread.h"
#include "platform/screen/screen_capture.h"
#include "platform/x11/shm_surface_pool.h"

namespace brimlet::platform::x11 {

// The screen capture of one content filter on X11, on a thread and a
// connection of its own. A display is grabbed from the root window inside
// its RandR monitor's rectangle, with this process's own windows painted out
// (X11OwnWindows); a window from its Composite pixmap, so that
// windows lying over it do not show. XDamage tells a changed picture (a
// complete frame) from an unchanged one (an idle frame, with no picture).
// The cursor is never in the picture: the server leaves it out of grabs.
class X11ScreenStream final : public ScreenStream {
 public:
  X11ScreenStream(ContentFilter filter, ScreenStreamConfiguration configuration, SerialQueue& queue,
                  ScreenCapture::Output output, ScreenCapture::DidStop didStop);
  ~X11ScreenStream() override;

  void startCapture() override;
  void stopCapture() override;

 private:
  struct Connection;
  // On the capture thread from here on.
  void run(int wakeFd);
  // Every event of the capture connection goes through here; a new kind of
  // event (a window that goes away, a monitor that changes) is one more case.
  void handleEvent(const xcb_generic_event_t& event);
  void takeFrame();
  // Grabs the source into `surface` (scaling it to fit when its size
  // differs); false when the source cannot be read now.
  bool grabInto(const ShmSurfacePool::Surface& surface);
  bool grab(xcb_drawable_t drawable, int x, int y, int width, int height, xcb_shm_seg_t segment);
  void nameWindowPixmap();
  void releaseWindowPixmap();
  void deliver(ScreenSample sample);
  // The stream ends by itself: tells the owner once and stops the thread.
  // Display sources: whether the display is still among the monitors.
  bool displayPresent();
  // Ends the stream once with the source-gone error.
  void sourceGone();
  void endWith(const CaptureError& error);
  void closeConnection();

  ContentFilter filter_;
  ScreenStreamConfiguration configuration_;
  SerialQueue& queue_;
  std::shared_ptr<ScreenCapture::Output> output_;
  ScreenCapture::DidStop didStop_;
  std::unique_ptr<Connection> connection_;
  PollThread thread_;
  bool started_ = false;
  bool stopped_ = false;
};

}  // namespace brimlet::platform::x11
