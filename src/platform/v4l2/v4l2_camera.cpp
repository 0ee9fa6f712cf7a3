#include "platform/v4l2/v4l2_camera.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <system_error>

#include "platform/host_clock.h"

namespace brimlet::platform {

namespace {

constexpr unsigned bufferCount = 4;

// ioctl, retried when a signal interrupts it.
int control(int fd, unsigned long request, void* argument) {
  int result = 0;
  do {
    result = ioctl(fd, request, argument);
  } while (result < 0 && errno == EINTR);
  return result;
}

[[noreturn]] void fail(const std::string& what) {
  const int error = errno;
  throw CaptureError(
      error == ENODEV || error == ENOENT || error == ENXIO ? CaptureError::Case::deviceGone
                                                           : CaptureError::Case::failed,
      CaptureError::Step::other, what + ": " + std::generic_category().message(error));
}

std::optional<CameraPixelFormat> pixelFormat(std::uint32_t fourcc) {
  switch (fourcc) {
    case V4L2_PIX_FMT_NV12:
      return CameraPixelFormat::nv12;
    case V4L2_PIX_FMT_YUYV:
      return CameraPixelFormat::yuyv;
    case V4L2_PIX_FMT_MJPEG:
      return CameraPixelFormat::mjpeg;
    default:
      return std::nullopt;
  }
}

// Lower is preferred at an equal size: no decoding for the first two.
int preference(std::uint32_t fourcc) {
  return fourcc == V4L2_PIX_FMT_NV12 ? 0 : fourcc == V4L2_PIX_FMT_YUYV ? 1 : 2;
}

// A device that captures video by streaming; its card name.
std::optional<std::string> captureCard(const std::filesystem::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return std::nullopt;
  v4l2_capability capability{};
  if (control(fd.get(), VIDIOC_QUERYCAP, &capability) < 0) return std::nullopt;
  const std::uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS)
                                 ? capability.device_caps
                                 : capability.capabilities;
  if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(capability.card));
}

struct Listed {
  CameraDevice device;
  std::filesystem::path path;
};

std::vector<Listed> listCameras(const std::filesystem::path& folder) {
  std::vector<Listed> listed;
  std::set<std::filesystem::path> seen;
  std::error_code error;
  std::vector<std::filesystem::path> links;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "v4l/by-id", error)) {
    links.push_back(entry.path());
  }
  std::sort(links.begin(), links.end());
  for (const auto& link : links) {
    const std::filesystem::path node = std::filesystem::canonical(link, error);
    if (error || seen.count(node)) continue;
    if (auto card = captureCard(node)) {
      seen.insert(node);
      listed.push_back({{link.filename().string(), *card}, node});
    }
  }
  std::vector<std::filesystem::path> nodes;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().filename().string().rfind("video", 0) == 0) nodes.push_back(entry.path());
  }
  std::sort(nodes.begin(), nodes.end());
  for (const auto& node : nodes) {
    if (seen.count(node)) continue;
    if (auto card = captureCard(node)) listed.push_back({{node.string(), *card}, node});
  }
  return listed;
}

}  // namespace

std::optional<CameraFormatOffer> chooseCameraFormat(const std::vector<CameraFormatOffer>& offers,
                                                    CameraSize wanted) {
  std::optional<CameraFormatOffer> best;
  auto score = [&](const CameraFormatOffer& offer) {
    const bool exact = offer.width == wanted.width && offer.height == wanted.height;
    return std::pair{exact, offer.width * offer.height};
  };
  for (const CameraFormatOffer& offer : offers) {
    if (!pixelFormat(offer.fourcc)) continue;
    if (offer.width > wanted.width || offer.height > wanted.height) continue;
    const bool better =
        !best || score(offer) > score(*best) ||
        (score(offer) == score(*best) && preference(offer.fourcc) < preference(best->fourcc));
    if (better) best = offer;
  }
  if (best) return best;
  // A camera that only offers larger pictures still gives one: the least
  // of them, rather than no picture at all.
  for (const CameraFormatOffer& offer : offers) {
    if (!pixelFormat(offer.fourcc)) continue;
    const int area = offer.width * offer.height;
    const int bestArea = best ? best->width * best->height : 0;
    const bool better = !best || area < bestArea ||
                        (area == bestArea && preference(offer.fourcc) < preference(best->fourcc));
    if (better) best = offer;
  }
  return best;
}

V4l2CameraSource::V4l2CameraSource(std::filesystem::path device, CameraSize wanted)
    : device_(std::move(device)), wanted_(wanted) {}

V4l2CameraSource::~V4l2CameraSource() { stop(); }

void V4l2CameraSource::configure() {
  std::vector<CameraFormatOffer> offers;
  for (std::uint32_t f = 0;; ++f) {
    v4l2_fmtdesc description{};
    description.index = f;
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (control(fd_.get(), VIDIOC_ENUM_FMT, &description) < 0) break;
    if (!pixelFormat(description.pixelformat)) continue;
    for (std::uint32_t s = 0;; ++s) {
      v4l2_frmsizeenum size{};
      size.index = s;
      size.pixel_format = description.pixelformat;
      if (control(fd_.get(), VIDIOC_ENUM_FRAMESIZES, &size) < 0) break;
      if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
        offers.push_back({description.pixelformat, static_cast<int>(size.discrete.width),
                          static_cast<int>(size.discrete.height)});
        continue;
      }
      // A range of sizes: the wanted one, held within its largest.
      offers.push_back(
          {description.pixelformat,
           static_cast<int>(std::min<std::uint32_t>(size.stepwise.max_width,
                                                    static_cast<std::uint32_t>(wanted_.width))),
           static_cast<int>(std::min<std::uint32_t>(size.stepwise.max_height,
                                                    static_cast<std::uint32_t>(wanted_.height)))});
      break;
    }
  }
  const std::optional<CameraFormatOffer> best = chooseCameraFormat(offers, wanted_);
  if (!best)
    throw CaptureError(CaptureError::Case::failed, CaptureError::Step::cameraNoFormat,
                       "the camera offers no picture format that can be recorded");

  v4l2_format format{};
  format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  format.fmt.pix.width = static_cast<std::uint32_t>(best->width);
  format.fmt.pix.height = static_cast<std::uint32_t>(best->height);
  format.fmt.pix.pixelformat = best->fourcc;
  format.fmt.pix.field = V4L2_FIELD_NONE;
  if (control(fd_.get(), VIDIOC_S_FMT, &format) < 0) fail("set the camera's format");
  const auto chosen = pixelFormat(format.fmt.pix.pixelformat);
  if (!chosen)
    throw CaptureError(CaptureError::Case::failed, CaptureError::Step::cameraNoFormat,
                       "the camera refused every picture format we record");
  layout_.width = static_cast<int>(format.fmt.pix.width);
  layout_.height = static_cast<int>(format.fmt.pix.height);
  layout_.format = *chosen;
  layout_.bytesPerLine = static_cast<int>(format.fmt.pix.bytesperline);

  v4l2_requestbuffers request{};
  request.count = bufferCount;
  request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  request.memory = V4L2_MEMORY_MMAP;
  if (control(fd_.get(), VIDIOC_REQBUFS, &request) < 0) fail("ask the camera for buffers");
  for (std::uint32_t i = 0; i < request.count; ++i) {
    v4l2_buffer buffer{};
    buffer.index = i;
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (control(fd_.get(), VIDIOC_QUERYBUF, &buffer) < 0) fail("map the camera's buffers");
    void* address = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_.get(),
                         buffer.m.offset);
    if (address == MAP_FAILED) fail("map the camera's buffers");
    buffers_.push_back({address, buffer.length});
    if (control(fd_.get(), VIDIOC_QBUF, &buffer) < 0) fail("queue the camera's buffers");
  }
  int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (control(fd_.get(), VIDIOC_STREAMON, &type) < 0) fail("start the camera");
}

void V4l2CameraSource::start(FrameHandler onFrame) {
  stop();
  fd_.reset(::open(device_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (!fd_) fail("open " + device_.string());
  try {
    configure();
  } catch (...) {
    release();
    throw;
  }
  thread_ = std::jthread([this, onFrame = std::move(onFrame)](std::stop_token stop) {
    while (!stop.stop_requested()) {
      pollfd waiting{fd_.get(), POLLIN, 0};
      // A short timeout lets the stop be seen without a wake-up descriptor.
      const int ready = poll(&waiting, 1, 100);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0 || (waiting.revents & (POLLERR | POLLHUP))) return;  // unplugged
      if (ready == 0) continue;
      v4l2_buffer buffer{};
      buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buffer.memory = V4L2_MEMORY_MMAP;
      if (control(fd_.get(), VIDIOC_DQBUF, &buffer) < 0) {
        if (errno == EAGAIN) continue;
        return;  // the camera went away: it falls silent
      }
      const double taken = hostTimeSeconds();
      CameraFrame frame = layout_;
      const bool monotonic =
          (buffer.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
      frame.hostTime = monotonic && (buffer.timestamp.tv_sec != 0 || buffer.timestamp.tv_usec != 0)
                           ? static_cast<double>(buffer.timestamp.tv_sec) +
                                 static_cast<double>(buffer.timestamp.tv_usec) / 1e6
                           : taken;
      const auto* bytes = static_cast<const std::uint8_t*>(buffers_[buffer.index].address);
      const std::size_t used =
          std::min<std::size_t>(buffer.bytesused, buffers_[buffer.index].length);
      if (!(buffer.flags & V4L2_BUF_FLAG_ERROR) && used > 0) {
        frame.data = std::make_shared<const std::vector<std::uint8_t>>(bytes, bytes + used);
        onFrame(frame);
      }
      if (control(fd_.get(), VIDIOC_QBUF, &buffer) < 0) return;
    }
  });
}

void V4l2CameraSource::release() {
  if (fd_) {
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    control(fd_.get(), VIDIOC_STREAMOFF, &type);
  }
  for (const Mapping& mapping : buffers_) munmap(mapping.address, mapping.length);
  buffers_.clear();
  fd_.reset();
}

void V4l2CameraSource::stop() {
  if (thread_.joinable()) {
    thread_.request_stop();
    thread_.join();
  }
  release();
}

std::vector<CameraDevice> V4l2CameraSystem::cameras() {
  std::vector<CameraDevice> out;
  for (Listed& listed : listCameras(folder_)) out.push_back(std::move(listed.device));
  return out;
}

std::unique_ptr<CameraSource> V4l2CameraSystem::open(const std::string& id, CameraSize wanted) {
  for (const Listed& listed : listCameras(folder_)) {
    if (listed.device.id == id) return std::make_unique<V4l2CameraSource>(listed.path, wanted);
  }
  return nullptr;
}

bool V4l2CameraSystem::canOpenCameras() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    if (entry.path().filename().string().rfind("video", 0) != 0) continue;
    FileDescriptor fd(::open(entry.path().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (fd) return true;
  }
  return false;
}

std::shared_ptr<CameraSystem> makeV4l2CameraSystem() {
  const char* folder = std::getenv("BRIMLET_VIDEO_DEVICES");
  return std::make_shared<V4l2CameraSystem>(folder != nullptr && *folder ? folder : "/dev");
}

}  // namespace brimlet::platform
