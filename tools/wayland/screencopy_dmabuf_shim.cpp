// Loaded (LD_PRELOAD) into the screen-cast portal backend of the test
// desktop. That backend, in its 0.7 releases, waits for a dmabuf format on
// every screencopy frame and fails the cast when none comes, which is always
// the case on a compositor that renders in software. This library gives each
// frame a dmabuf event, of the format and size of its SHM buffer, just before
// the frame's "buffer done"; the backend then finds no device for dmabufs
// and falls back to SHM buffers, which is what the compositor offers.
//
// It wraps wl_proxy_add_listener of libwayland-client, so it needs no
// Wayland headers: the screencopy frame's listener is a table of seven
// handlers in the order of the protocol (buffer, flags, ready, failed,
// damage, linux_dmabuf, buffer_done).

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>

struct wl_proxy;
using Handler = void (*)();

extern "C" const char* wl_proxy_get_class(wl_proxy* proxy);

namespace {

using BufferHandler = void (*)(void*, wl_proxy*, std::uint32_t, std::uint32_t, std::uint32_t,
                               std::uint32_t);
using DmabufHandler = void (*)(void*, wl_proxy*, std::uint32_t, std::uint32_t, std::uint32_t);
using DoneHandler = void (*)(void*, wl_proxy*);

constexpr int kBuffer = 0;
constexpr int kLinuxDmabuf = 5;
constexpr int kBufferDone = 6;
constexpr int kHandlers = 7;

// One frame whose listener was wrapped: what its own handlers are and what
// its SHM buffer event said.
struct Frame {
  wl_proxy* proxy = nullptr;
  const Handler* original = nullptr;
  std::uint32_t format = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool sawDmabuf = false;
};

// The backend keeps one or two frames per cast alive at once; older slots
// are reused in turn.
std::mutex lock;  // guards frames and next
std::array<Frame, 64> frames;
std::size_t next = 0;

Frame* find(wl_proxy* proxy) {
  for (Frame& frame : frames) {
    if (frame.proxy == proxy) return &frame;
  }
  return nullptr;
}

// wl_shm formats are DRM fourcc codes, except the two oldest.
std::uint32_t drmFormat(std::uint32_t shm) {
  if (shm == 0) return 0x34325241;  // AR24
  if (shm == 1) return 0x34325258;  // XR24
  return shm;
}

void onBuffer(void* data, wl_proxy* proxy, std::uint32_t format, std::uint32_t width,
              std::uint32_t height, std::uint32_t stride) {
  Handler original = nullptr;
  {
    std::lock_guard guard(lock);
    if (Frame* frame = find(proxy)) {
      frame->format = format;
      frame->width = width;
      frame->height = height;
      original = frame->original[kBuffer];
    }
  }
  if (original)
    reinterpret_cast<BufferHandler>(original)(data, proxy, format, width, height, stride);
}

void onLinuxDmabuf(void* data, wl_proxy* proxy, std::uint32_t format, std::uint32_t width,
                   std::uint32_t height) {
  Handler original = nullptr;
  {
    std::lock_guard guard(lock);
    if (Frame* frame = find(proxy)) {
      frame->sawDmabuf = true;
      original = frame->original[kLinuxDmabuf];
    }
  }
  if (original) reinterpret_cast<DmabufHandler>(original)(data, proxy, format, width, height);
}

void onBufferDone(void* data, wl_proxy* proxy) {
  Handler dmabuf = nullptr;
  Handler done = nullptr;
  Frame copy;
  {
    std::lock_guard guard(lock);
    if (Frame* frame = find(proxy)) {
      copy = *frame;
      dmabuf = frame->sawDmabuf ? nullptr : frame->original[kLinuxDmabuf];
      done = frame->original[kBufferDone];
    }
  }
  if (dmabuf) {
    reinterpret_cast<DmabufHandler>(dmabuf)(data, proxy, drmFormat(copy.format), copy.width,
                                            copy.height);
  }
  if (done) reinterpret_cast<DoneHandler>(done)(data, proxy);
}

// The handler tables given to libwayland in place of the backend's, one per
// slot of `frames`.
Handler wrapped[64][kHandlers];

}  // namespace

extern "C" int wl_proxy_add_listener(wl_proxy* proxy, Handler* implementation, void* data) {
  using Real = int (*)(wl_proxy*, Handler*, void*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "wl_proxy_add_listener"));
  if (real == nullptr) return -1;
  if (std::strcmp(wl_proxy_get_class(proxy), "zwlr_screencopy_frame_v1") != 0) {
    return real(proxy, implementation, data);
  }
  Handler* table = nullptr;
  {
    std::lock_guard guard(lock);
    Frame* frame = find(proxy);
    if (frame == nullptr) {
      frame = &frames[next];
      next = (next + 1) % frames.size();
    }
    *frame = Frame{proxy, implementation};
    table = wrapped[frame - frames.data()];
    std::memcpy(table, implementation, sizeof(Handler) * kHandlers);
  }
  table[kBuffer] = reinterpret_cast<Handler>(&onBuffer);
  table[kLinuxDmabuf] = reinterpret_cast<Handler>(&onLinuxDmabuf);
  table[kBufferDone] = reinterpret_cast<Handler>(&onBufferDone);
  return real(proxy, table, data);
}
