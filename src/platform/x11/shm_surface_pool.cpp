#include "platform/x11/shm_surface_pool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_descriptor.h"
#include "platform/x11/xcb_connection.h"

namespace brimlet::platform::x11 {

struct ShmSurfacePool::Shared {
  struct Slot {
    Surface surface;
    std::size_t bytes = 0;
    bool inUse = false;
  };
  std::mutex mutex;  // guards every slot's inUse
  std::vector<Slot> slots;

  ~Shared() {
    for (Slot& slot : slots) {
      if (slot.surface.pixels != nullptr) munmap(slot.surface.pixels, slot.bytes);
    }
  }
};

namespace {

class PooledImage final : public ScreenImage {
 public:
  PooledImage(std::shared_ptr<void> owner, const std::uint8_t* pixels, int width, int height,
              std::function<void()> release)
      : owner_(std::move(owner)),
        pixels_(pixels),
        width_(width),
        height_(height),
        release_(std::move(release)) {}
  ~PooledImage() override { release_(); }

  const std::uint8_t* pixels() const override { return pixels_; }
  int width() const override { return width_; }
  int height() const override { return height_; }
  int bytesPerLine() const override { return width_ * 4; }

 private:
  std::shared_ptr<void> owner_;
  const std::uint8_t* pixels_;
  int width_;
  int height_;
  std::function<void()> release_;
};

[[noreturn]] void unavailable(const std::string& what) {
  throw CaptureError(CaptureError::Case::serverUnavailable, CaptureError::Step::noSharedMemory,
                     what);
}

}  // namespace

ShmSurfacePool::ShmSurfacePool(xcb_connection_t* connection, int count, int width, int height)
    : connection_(connection), width_(width), height_(height), shared_(std::make_shared<Shared>()) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
  if (extension == nullptr || !extension->present) unavailable("no MIT-SHM");
  const auto version =
      reply(connection, xcb_shm_query_version(connection), xcb_shm_query_version_reply);
  if (!version || (version->major_version == 1 && version->minor_version < 2)) {
    unavailable("MIT-SHM older than 1.2");
  }
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  shared_->slots.resize(static_cast<std::size_t>(count));
  for (Shared::Slot& slot : shared_->slots) {
    FileDescriptor fd(memfd_create("brimlet-screen", MFD_CLOEXEC));
    if (!fd) unavailable(std::strerror(errno));
    if (ftruncate(fd.get(), static_cast<off_t>(bytes)) != 0) unavailable(std::strerror(errno));
    void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (map == MAP_FAILED) unavailable(std::strerror(errno));
    slot.surface.pixels = static_cast<std::uint8_t*>(map);
    slot.bytes = bytes;
    slot.surface.segment = xcb_generate_id(connection);
    // xcb sends the descriptor to the server and closes it.
    xcb_generic_error_t* attachError = xcb_request_check(
        connection,
        xcb_shm_attach_fd_checked(connection, slot.surface.segment, fd.release(), /*read_only=*/0));
    if (attachError != nullptr) {
      std::free(attachError);
      slot.surface.segment = 0;
      unavailable("the server refused the memory");
    }
  }
}

ShmSurfacePool::~ShmSurfacePool() {
  for (Shared::Slot& slot : shared_->slots) {
    if (slot.surface.segment != 0) xcb_shm_detach(connection_, slot.surface.segment);
  }
  xcb_flush(connection_);
}

const ShmSurfacePool::Surface* ShmSurfacePool::acquire() {
  std::lock_guard lock(shared_->mutex);
  for (Shared::Slot& slot : shared_->slots) {
    if (!slot.inUse) {
      slot.inUse = true;
      return &slot.surface;
    }
  }
  return nullptr;
}

void ShmSurfacePool::release(const Surface* surface) {
  std::lock_guard lock(shared_->mutex);
  for (Shared::Slot& slot : shared_->slots) {
    if (&slot.surface == surface) slot.inUse = false;
  }
}

std::shared_ptr<const ScreenImage> ShmSurfacePool::image(const Surface* surface) {
  std::shared_ptr<Shared> shared = shared_;
  auto release = [shared, surface] {
    std::lock_guard lock(shared->mutex);
    for (Shared::Slot& slot : shared->slots) {
      if (&slot.surface == surface) slot.inUse = false;
    }
  };
  return std::make_shared<PooledImage>(shared_, surface->pixels, width_, height_,
                                       std::move(release));
}

}  // namespace brimlet::platform::x11
