#pragma once

#include <xcb/render.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/x11/shm_surface_pool.h"

namespace brimlet::platform::x11 {

// Keeps this process's own windows (the recording panel, a main window on
// its way out, our menus and hints) out of the grabs of a display. Where one
// of them lies on the monitor, the grabbed picture is painted again from
// what is beneath it: the root's background and, bottom to top, the pictures
// of the other windows. Those stay whole under ours because the root's
// children are redirected while this lives (automatically: the screen looks
// as before). The server paints (Render); only the covered rectangles come
// back over shared memory.
//
// A window is ours when it, or a client window inside its frame, carries
// this process's _NET_WM_PID.
//
// The root's background is the wallpaper pixmap a desktop publishes
// (_XROOTPMAP_ID); without one, the root's own pixels wherever they were last
// seen. What a compositing manager draws outside any window (its shadows, a
// shell's bars) is not a window's picture: beneath our windows it stays as it
// was when the capture began.
//
// Lives on the capture thread and uses the capture's connection.
class X11OwnWindows {
 public:
  // None when the server lacks Composite or Render: then our windows show.
  // `monitor` is the recorded rectangle of the root; `damageEvent` the first
  // event of the DAMAGE extension.
  static std::unique_ptr<X11OwnWindows> create(xcb_connection_t* connection, xcb_window_t root,
                                               xcb_rectangle_t monitor, std::uint8_t damageEvent);
  // Frees what it made on the server and ends the redirection; the
  // connection must still be open (or broken, and then only memory is freed).
  ~X11OwnWindows();
  X11OwnWindows(const X11OwnWindows&) = delete;
  X11OwnWindows& operator=(const X11OwnWindows&) = delete;

  // Takes the events of the root's children and the damage of the windows
  // beneath ours; true when the event was the damage of one of those.
  bool handleEvent(const xcb_generic_event_t& event);
  // Whether damage of the root in `area` can change the recorded picture:
  // not when it lies wholly inside one of our windows.
  bool counts(const xcb_rectangle_t& area) const;
  // Whether the picture changed since the last call in a way the root's
  // damage does not tell: one of our windows came, moved or went, or
  // something beneath one of them changed. Blocks for a few round trips
  // when the windows changed.
  bool takeChange();
  // Paints over our windows in `pixels`: the monitor's picture from its
  // top-left corner, `width` x `height` 32-bit pixels, rows packed. Blocks
  // for one round trip per covered rectangle.
  void paint(std::uint8_t* pixels, int width, int height);

  // Our windows' rectangles on the monitor, in root coordinates.
  const std::vector<xcb_rectangle_t>& ownRectangles() const { return ownRects_; }

 private:
  struct Beneath;
  X11OwnWindows(xcb_connection_t* connection, xcb_window_t root, xcb_rectangle_t monitor,
                std::uint8_t damageEvent);
  bool setUp();
  void refresh();
  bool isOwn(xcb_window_t window);
  void readRootBackground();
  void releaseBeneath();
  xcb_render_pictformat_t formatOf(xcb_visualid_t visual) const;
  bool ensureScratch(int width, int height);

  xcb_connection_t* c_;
  xcb_window_t root_;
  xcb_rectangle_t monitor_;
  std::uint8_t damageEvent_;
  std::uint32_t pid_;
  xcb_atom_t netWmPid_ = XCB_NONE;
  xcb_atom_t rootPixmapAtom_ = XCB_NONE;
  xcb_visualid_t rootVisual_ = 0;
  std::uint8_t rootDepth_ = 0;
  bool redirected_ = false;
  std::map<xcb_visualid_t, xcb_render_pictformat_t> formats_;
  std::map<xcb_window_t, bool> ownership_;  // root children looked at so far
  bool stackDirty_ = true;
  bool changed_ = true;
  std::vector<xcb_rectangle_t> ownRects_;
  std::vector<Beneath> beneath_;  // bottom to top
  xcb_gcontext_t copyGc_ = XCB_NONE;
  xcb_gcontext_t rootOnlyGc_ = XCB_NONE;
  xcb_render_picture_t rootPicture_ = XCB_NONE;  // the wallpaper, when published
  xcb_pixmap_t background_ = XCB_NONE;           // else the root's pixels last seen
  xcb_pixmap_t scratch_ = XCB_NONE;
  xcb_render_picture_t scratchPicture_ = XCB_NONE;
  int scratchWidth_ = 0;
  int scratchHeight_ = 0;
  std::unique_ptr<ShmSurfacePool> readBack_;
};

}  // namespace brimlet::platform::x11
