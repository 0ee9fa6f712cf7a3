#include "platform/x11/x11_own_windows.h"

#include <unistd.h>
#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/shape.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/screen/screen_capture.h"
#include "platform/x11/xcb_connection.h"

namespace brimlet::platform::x11 {

namespace {

bool overlap(const xcb_rectangle_t& a, const xcb_rectangle_t& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool inside(const xcb_rectangle_t& inner, const xcb_rectangle_t& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

xcb_rectangle_t intersection(const xcb_rectangle_t& a, const xcb_rectangle_t& b) {
  const int left = std::max<int>(a.x, b.x);
  const int top = std::max<int>(a.y, b.y);
  const int right = std::min<int>(a.x + a.width, b.x + b.width);
  const int bottom = std::min<int>(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) return {0, 0, 0, 0};
  return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
          static_cast<std::uint16_t>(right - left), static_cast<std::uint16_t>(bottom - top)};
}

bool extensionPresent(xcb_connection_t* c, xcb_extension_t* extension) {
  const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, extension);
  return data != nullptr && data->present;
}

// How far below a child of the root the window carrying the client's
// properties may sit: frames hold it directly or inside one wrapper.
constexpr int frameDepth = 2;
// Frames with more windows than this are decorations we do not search.
constexpr std::size_t widestLevel = 64;

}  // namespace

// A window beneath one of ours whose picture we paint from, and the
// server's objects made for it.
struct X11OwnWindows::Beneath {
  xcb_window_t window = XCB_NONE;
  xcb_rectangle_t outer{};  // with its border, in root coordinates
  int border = 0;
  xcb_pixmap_t pixmap = XCB_NONE;
  xcb_render_picture_t picture = XCB_NONE;
  xcb_xfixes_region_t shape = XCB_NONE;
  xcb_damage_damage_t damage = XCB_NONE;
};

std::unique_ptr<X11OwnWindows> X11OwnWindows::create(xcb_connection_t* connection,
                                                     xcb_window_t root, xcb_rectangle_t monitor,
                                                     std::uint8_t damageEvent) {
  std::unique_ptr<X11OwnWindows> windows(new X11OwnWindows(connection, root, monitor, damageEvent));
  if (!windows->setUp()) return nullptr;
  return windows;
}

X11OwnWindows::X11OwnWindows(xcb_connection_t* connection, xcb_window_t root,
                             xcb_rectangle_t monitor, std::uint8_t damageEvent)
    : c_(connection),
      root_(root),
      monitor_(monitor),
      damageEvent_(damageEvent),
      pid_(static_cast<std::uint32_t>(getpid())) {}

bool X11OwnWindows::setUp() {
  for (xcb_extension_t* extension : {&xcb_composite_id, &xcb_render_id}) {
    xcb_prefetch_extension_data(c_, extension);
  }
  if (!extensionPresent(c_, &xcb_composite_id) || !extensionPresent(c_, &xcb_render_id)) {
    return false;
  }
  reply(c_, xcb_composite_query_version(c_, 0, 4), xcb_composite_query_version_reply);
  reply(c_, xcb_render_query_version(c_, 0, 11), xcb_render_query_version_reply);
  const auto formats =
      reply(c_, xcb_render_query_pict_formats(c_), xcb_render_query_pict_formats_reply);
  if (!formats) return false;
  for (auto screen = xcb_render_query_pict_formats_screens_iterator(formats.get()); screen.rem > 0;
       xcb_render_pictscreen_next(&screen)) {
    for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem > 0;
         xcb_render_pictdepth_next(&depth)) {
      const xcb_render_pictvisual_t* visuals = xcb_render_pictdepth_visuals(depth.data);
      for (int i = 0; i < xcb_render_pictdepth_visuals_length(depth.data); ++i) {
        formats_[visuals[i].visual] = visuals[i].format;
      }
    }
  }
  for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(c_)); screen.rem > 0;
       xcb_screen_next(&screen)) {
    if (screen.data->root != root_) continue;
    rootVisual_ = screen.data->root_visual;
    rootDepth_ = screen.data->root_depth;
  }
  if (formatOf(rootVisual_) == XCB_NONE) return false;
  netWmPid_ = internAtom(c_, "_NET_WM_PID");
  rootPixmapAtom_ = internAtom(c_, "_XROOTPMAP_ID");

  // From now on every child of the root keeps its whole picture, also where
  // one of ours lies over it. Redirecting remaps each window quietly, and
  // its client draws it again in full.
  xcb_composite_redirect_subwindows(c_, root_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
  redirected_ = true;
  const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &events);

  copyGc_ = xcb_generate_id(c_);
  const std::uint32_t inferiors[] = {XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS, 0};
  xcb_create_gc(c_, copyGc_, root_, XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES, inferiors);
  rootOnlyGc_ = xcb_generate_id(c_);
  const std::uint32_t rootOnly[] = {0, XCB_SUBWINDOW_MODE_CLIP_BY_CHILDREN, 0};
  xcb_create_gc(c_, rootOnlyGc_, root_,
                XCB_GC_FOREGROUND | XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES, rootOnly);

  readRootBackground();
  if (rootPicture_ == XCB_NONE) {
    // The root's pixels start as the screen shows them now, and are read
    // again wherever the root shows itself after a change of the windows.
    background_ = xcb_generate_id(c_);
    xcb_create_pixmap(c_, rootDepth_, background_, root_, monitor_.width, monitor_.height);
    xcb_copy_area(c_, root_, background_, copyGc_, monitor_.x, monitor_.y, 0, 0, monitor_.width,
                  monitor_.height);
  }
  refresh();
  if (background_ != XCB_NONE && !ownRects_.empty()) {
    // What shows of our own windows now is no background.
    std::vector<xcb_rectangle_t> covered = ownRects_;
    for (xcb_rectangle_t& rect : covered) {
      rect.x = static_cast<std::int16_t>(rect.x - monitor_.x);
      rect.y = static_cast<std::int16_t>(rect.y - monitor_.y);
    }
    xcb_poly_fill_rectangle(c_, background_, rootOnlyGc_,
                            static_cast<std::uint32_t>(covered.size()), covered.data());
  }
  xcb_flush(c_);
  return true;
}

X11OwnWindows::~X11OwnWindows() {
  if (xcb_connection_has_error(c_)) return;
  releaseBeneath();
  readBack_.reset();
  if (scratchPicture_ != XCB_NONE) xcb_render_free_picture(c_, scratchPicture_);
  if (scratch_ != XCB_NONE) xcb_free_pixmap(c_, scratch_);
  if (rootPicture_ != XCB_NONE) xcb_render_free_picture(c_, rootPicture_);
  if (background_ != XCB_NONE) xcb_free_pixmap(c_, background_);
  if (copyGc_ != XCB_NONE) xcb_free_gc(c_, copyGc_);
  if (rootOnlyGc_ != XCB_NONE) xcb_free_gc(c_, rootOnlyGc_);
  if (redirected_) {
    xcb_composite_unredirect_subwindows(c_, root_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
  }
  xcb_flush(c_);
}

xcb_render_pictformat_t X11OwnWindows::formatOf(xcb_visualid_t visual) const {
  const auto found = formats_.find(visual);
  return found == formats_.end() ? XCB_NONE : found->second;
}

void X11OwnWindows::readRootBackground() {
  if (rootPicture_ != XCB_NONE) xcb_render_free_picture(c_, rootPicture_);
  rootPicture_ = XCB_NONE;
  const std::vector<std::uint32_t> pixmap =
      cardinalProperty(c_, root_, rootPixmapAtom_, XCB_ATOM_PIXMAP);
  if (pixmap.empty() || pixmap.front() == XCB_NONE) return;
  const xcb_render_picture_t picture = xcb_generate_id(c_);
  const std::uint32_t repeat = XCB_RENDER_REPEAT_NORMAL;
  // A wallpaper pixmap that is gone or of another depth is refused here.
  if (xcb_generic_error_t* error = xcb_request_check(
          c_, xcb_render_create_picture_checked(c_, picture, pixmap.front(), formatOf(rootVisual_),
                                                XCB_RENDER_CP_REPEAT, &repeat))) {
    std::free(error);
    return;
  }
  rootPicture_ = picture;
}

bool X11OwnWindows::isOwn(xcb_window_t window) {
  if (const auto known = ownership_.find(window); known != ownership_.end()) return known->second;
  bool own = false;
  std::vector<xcb_window_t> level{window};
  for (int depth = 0; depth <= frameDepth && !own && !level.empty(); ++depth) {
    std::vector<xcb_get_property_cookie_t> pids;
    pids.reserve(level.size());
    for (const xcb_window_t each : level) {
      pids.push_back(xcb_get_property(c_, 0, each, netWmPid_, XCB_ATOM_CARDINAL, 0, 1));
    }
    std::vector<xcb_window_t> unnamed;
    for (std::size_t i = 0; i < level.size(); ++i) {
      const auto answer = reply(c_, pids[i], xcb_get_property_reply);
      if (answer && answer->format == 32 && xcb_get_property_value_length(answer.get()) >= 4) {
        own =
            own || *static_cast<const std::uint32_t*>(xcb_get_property_value(answer.get())) == pid_;
      } else {
        unnamed.push_back(level[i]);
      }
    }
    if (own || depth == frameDepth) break;
    std::vector<xcb_query_tree_cookie_t> trees;
    for (const xcb_window_t each : unnamed) trees.push_back(xcb_query_tree(c_, each));
    level.clear();
    for (const xcb_query_tree_cookie_t cookie : trees) {
      const auto tree = reply(c_, cookie, xcb_query_tree_reply);
      if (!tree) continue;
      const xcb_window_t* children = xcb_query_tree_children(tree.get());
      const int count = xcb_query_tree_children_length(tree.get());
      for (int i = 0; i < count && level.size() < widestLevel; ++i) level.push_back(children[i]);
    }
  }
  ownership_[window] = own;
  return own;
}

void X11OwnWindows::releaseBeneath() {
  for (const Beneath& window : beneath_) {
    if (window.damage != XCB_NONE) xcb_damage_destroy(c_, window.damage);
    if (window.shape != XCB_NONE) xcb_xfixes_destroy_region(c_, window.shape);
    if (window.picture != XCB_NONE) xcb_render_free_picture(c_, window.picture);
    if (window.pixmap != XCB_NONE) xcb_free_pixmap(c_, window.pixmap);
  }
  beneath_.clear();
}

void X11OwnWindows::refresh() {
  stackDirty_ = false;
  struct Shown {
    xcb_window_t window;
    xcb_rectangle_t outer;
    int border;
    xcb_visualid_t visual;
  };
  std::vector<Shown> stack;  // bottom to top
  if (const auto tree = reply(c_, xcb_query_tree(c_, root_), xcb_query_tree_reply)) {
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_get_geometry_cookie_t> geometries;
    for (int i = 0; i < count; ++i) {
      attributes.push_back(xcb_get_window_attributes(c_, children[i]));
      geometries.push_back(xcb_get_geometry(c_, children[i]));
    }
    for (int i = 0; i < count; ++i) {
      const auto attribute = reply(c_, attributes[i], xcb_get_window_attributes_reply);
      const auto geometry = reply(c_, geometries[i], xcb_get_geometry_reply);
      if (!attribute || !geometry || attribute->map_state != XCB_MAP_STATE_VIEWABLE ||
          attribute->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) {
        continue;
      }
      const int border = geometry->border_width;
      stack.push_back(
          {children[i],
           {geometry->x, geometry->y, static_cast<std::uint16_t>(geometry->width + 2 * border),
            static_cast<std::uint16_t>(geometry->height + 2 * border)},
           border,
           attribute->visual});
    }
  }

  ownRects_.clear();
  std::vector<bool> own(stack.size());
  for (std::size_t i = 0; i < stack.size(); ++i) {
    own[i] = isOwn(stack[i].window);
    if (!own[i]) continue;
    const xcb_rectangle_t onMonitor = intersection(stack[i].outer, monitor_);
    if (onMonitor.width > 0) ownRects_.push_back(onMonitor);
  }

  releaseBeneath();
  for (std::size_t i = 0; i < stack.size(); ++i) {
    const Shown& shown = stack[i];
    const bool under =
        std::any_of(ownRects_.begin(), ownRects_.end(),
                    [&](const xcb_rectangle_t& rect) { return overlap(rect, shown.outer); });
    const xcb_render_pictformat_t format = formatOf(shown.visual);
    if (own[i] || !under || format == XCB_NONE) continue;
    Beneath window;
    window.window = shown.window;
    window.outer = shown.outer;
    window.border = shown.border;
    // A window that cannot be named (a compositor's own overlay, one it
    // shows unredirected) leaves errors behind that the capture ignores,
    // and nothing painted.
    window.pixmap = xcb_generate_id(c_);
    xcb_composite_name_window_pixmap(c_, shown.window, window.pixmap);
    window.picture = xcb_generate_id(c_);
    xcb_render_create_picture(c_, window.picture, window.pixmap, format, 0, nullptr);
    window.shape = xcb_generate_id(c_);
    xcb_xfixes_create_region_from_window(c_, window.shape, shown.window, XCB_SHAPE_SK_BOUNDING);
    window.damage = xcb_generate_id(c_);
    xcb_damage_create(c_, window.damage, shown.window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    beneath_.push_back(window);
  }

  if (background_ != XCB_NONE) {
    // Only where the root itself shows: our windows never get in.
    xcb_copy_area(c_, root_, background_, rootOnlyGc_, monitor_.x, monitor_.y, 0, 0, monitor_.width,
                  monitor_.height);
  }
}

bool X11OwnWindows::handleEvent(const xcb_generic_event_t& event) {
  const std::uint8_t type = event.response_type & 0x7f;
  if (type == damageEvent_) {
    const auto& damage = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
    const auto window = std::find_if(beneath_.begin(), beneath_.end(), [&](const Beneath& each) {
      return each.damage == damage.damage;
    });
    if (window == beneath_.end()) return false;
    const xcb_rectangle_t area{
        static_cast<std::int16_t>(window->outer.x + window->border + damage.area.x),
        static_cast<std::int16_t>(window->outer.y + window->border + damage.area.y),
        damage.area.width, damage.area.height};
    for (const xcb_rectangle_t& rect : ownRects_) changed_ = changed_ || overlap(rect, area);
    return true;
  }
  switch (type) {
    case XCB_DESTROY_NOTIFY: {
      const auto& destroyed = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
      if (destroyed.event != root_) return false;
      ownership_.erase(destroyed.window);
      stackDirty_ = true;
      return false;
    }
    case XCB_REPARENT_NOTIFY: {
      // A client moving into a frame makes the frame ours or not.
      const auto& reparented = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
      if (reparented.event != root_) return false;
      ownership_.erase(reparented.parent);
      ownership_.erase(reparented.window);
      stackDirty_ = true;
      return false;
    }
    case XCB_CREATE_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_CONFIGURE_NOTIFY:
    case XCB_GRAVITY_NOTIFY:
    case XCB_CIRCULATE_NOTIFY: {
      // Each of these has the window that asked for the events first.
      const auto& structure = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
      if (structure.event == root_) stackDirty_ = true;
      return false;
    }
    case XCB_PROPERTY_NOTIFY: {
      const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
      if (property.window == root_ && property.atom == rootPixmapAtom_ &&
          rootPixmapAtom_ != XCB_NONE) {
        readRootBackground();
        changed_ = true;
      }
      return false;
    }
    default:
      return false;
  }
}

bool X11OwnWindows::counts(const xcb_rectangle_t& area) const {
  if (stackDirty_) return true;
  return std::none_of(ownRects_.begin(), ownRects_.end(),
                      [&](const xcb_rectangle_t& rect) { return inside(area, rect); });
}

bool X11OwnWindows::takeChange() {
  if (stackDirty_) {
    const bool had = !ownRects_.empty();
    refresh();
    // Windows moving while none of ours shows change nothing that the
    // root's damage misses.
    changed_ = changed_ || had || !ownRects_.empty();
  }
  return std::exchange(changed_, false);
}

bool X11OwnWindows::ensureScratch(int width, int height) {
  if (scratch_ == XCB_NONE || width > scratchWidth_ || height > scratchHeight_) {
    if (scratchPicture_ != XCB_NONE) xcb_render_free_picture(c_, scratchPicture_);
    if (scratch_ != XCB_NONE) xcb_free_pixmap(c_, scratch_);
    readBack_.reset();
    scratchWidth_ = std::max(width, scratchWidth_);
    scratchHeight_ = std::max(height, scratchHeight_);
    scratch_ = xcb_generate_id(c_);
    xcb_create_pixmap(c_, rootDepth_, scratch_, root_, static_cast<std::uint16_t>(scratchWidth_),
                      static_cast<std::uint16_t>(scratchHeight_));
    scratchPicture_ = xcb_generate_id(c_);
    xcb_render_create_picture(c_, scratchPicture_, scratch_, formatOf(rootVisual_), 0, nullptr);
    try {
      readBack_ = std::make_unique<ShmSurfacePool>(c_, 1, scratchWidth_, scratchHeight_);
    } catch (const CaptureError&) {
      return false;
    }
  }
  return readBack_ != nullptr;
}

void X11OwnWindows::paint(std::uint8_t* pixels, int width, int height) {
  const xcb_rectangle_t picture{monitor_.x, monitor_.y, static_cast<std::uint16_t>(width),
                                static_cast<std::uint16_t>(height)};
  for (const xcb_rectangle_t& own : ownRects_) {
    const xcb_rectangle_t rect = intersection(own, picture);
    if (rect.width == 0 || !ensureScratch(rect.width, rect.height)) continue;
    if (rootPicture_ != XCB_NONE) {
      xcb_render_composite(c_, XCB_RENDER_PICT_OP_SRC, rootPicture_, XCB_NONE, scratchPicture_,
                           rect.x, rect.y, 0, 0, 0, 0, rect.width, rect.height);
    } else if (background_ != XCB_NONE) {
      xcb_copy_area(c_, background_, scratch_, copyGc_,
                    static_cast<std::int16_t>(rect.x - monitor_.x),
                    static_cast<std::int16_t>(rect.y - monitor_.y), 0, 0, rect.width, rect.height);
    } else {
      // The wallpaper went away during the take: black where it showed.
      const xcb_rectangle_t all{0, 0, rect.width, rect.height};
      xcb_poly_fill_rectangle(c_, scratch_, rootOnlyGc_, 1, &all);
    }
    for (const Beneath& window : beneath_) {
      if (!overlap(window.outer, rect)) continue;
      xcb_xfixes_set_picture_clip_region(
          c_, scratchPicture_, window.shape,
          static_cast<std::int16_t>(window.outer.x + window.border - rect.x),
          static_cast<std::int16_t>(window.outer.y + window.border - rect.y));
      xcb_render_composite(c_, XCB_RENDER_PICT_OP_OVER, window.picture, XCB_NONE, scratchPicture_,
                           static_cast<std::int16_t>(rect.x - window.outer.x),
                           static_cast<std::int16_t>(rect.y - window.outer.y), 0, 0, 0, 0,
                           rect.width, rect.height);
    }
    xcb_xfixes_set_picture_clip_region(c_, scratchPicture_, XCB_NONE, 0, 0);
    const ShmSurfacePool::Surface* surface = readBack_->acquire();
    if (surface == nullptr) continue;
    const auto image = reply(c_,
                             xcb_shm_get_image(c_, scratch_, 0, 0, rect.width, rect.height, ~0u,
                                               XCB_IMAGE_FORMAT_Z_PIXMAP, surface->segment, 0),
                             xcb_shm_get_image_reply);
    if (image && image->depth >= 24) {
      const int left = rect.x - monitor_.x;
      const int top = rect.y - monitor_.y;
      const std::size_t rowBytes = static_cast<std::size_t>(rect.width) * 4;
      for (int row = 0; row < rect.height; ++row) {
        std::memcpy(pixels + (static_cast<std::size_t>(top + row) * width + left) * 4,
                    surface->pixels + static_cast<std::size_t>(row) * rowBytes, rowBytes);
      }
    }
    readBack_->release(surface);
  }
}

}  // namespace brimlet::platform::x11
