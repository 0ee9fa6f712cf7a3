#include "platform/camera/fake_camera.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>

#include "platform/host_clock.h"

namespace brimlet::platform {

FakeCameraSource::FakeCameraSource(FakeCameraSettings settings) : settings_(settings) {}

FakeCameraSource::~FakeCameraSource() { stop(); }

CameraFrame FakeCameraSource::makeFrame(int width, int height, CameraPixelFormat format, int index,
                                        double hostTime) {
  CameraFrame frame;
  frame.width = width;
  frame.height = height;
  frame.format = format;
  frame.hostTime = hostTime;
  auto data = std::make_shared<std::vector<std::uint8_t>>();
  const int square = std::max(2, height / 4);
  const int left = (index * 8) % std::max(1, width - square);
  const int top = (height - square) / 2;
  auto inSquare = [&](int x, int y) {
    return x >= left && x < left + square && y >= top && y < top + square;
  };
  if (format == CameraPixelFormat::yuyv) {
    frame.bytesPerLine = width * 2;
    data->resize(static_cast<std::size_t>(frame.bytesPerLine) * height);
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = data->data() + static_cast<std::size_t>(y) * frame.bytesPerLine;
      for (int x = 0; x < width; ++x) {
        row[2 * x] = inSquare(x, y) ? 235 : 126;
        row[2 * x + 1] = 128;
      }
    }
  } else {
    frame.bytesPerLine = width;
    const std::size_t luma = static_cast<std::size_t>(width) * height;
    data->resize(luma + luma / 2, 128);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        (*data)[static_cast<std::size_t>(y) * width + x] = inSquare(x, y) ? 235 : 126;
      }
    }
  }
  frame.data = std::move(data);
  return frame;
}

void FakeCameraSource::start(FrameHandler onFrame) {
  stop();
  thread_ = std::jthread([this, onFrame = std::move(onFrame)](std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(settings_.firstFrameDelay));
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / settings_.framesPerSecond));
    for (int index = 0;; ++index) {
      if (wake.wait_until(lock, stop, next, [] { return false; }) || stop.stop_requested()) return;
      if (settings_.frameLimit && index >= *settings_.frameLimit) {
        wake.wait(lock, stop, [] { return false; });
        return;
      }
      const bool changed = settings_.sizeChangeAfter && index >= *settings_.sizeChangeAfter;
      onFrame(makeFrame(changed ? settings_.changedWidth : settings_.width,
                        changed ? settings_.changedHeight : settings_.height, settings_.format,
                        index, hostTimeSeconds()));
      delivered_ += 1;
      next += interval;
    }
  });
}

void FakeCameraSource::stop() {
  if (thread_.joinable()) {
    thread_.request_stop();
    thread_.join();
  }
}

void FakeCameraSystem::add(const CameraDevice& device, FakeCameraSettings settings) {
  std::lock_guard lock(mutex_);
  devices_.emplace_back(device, settings);
}

void FakeCameraSystem::remove(const std::string& id) {
  std::lock_guard lock(mutex_);
  std::erase_if(devices_, [&](const auto& entry) { return entry.first.id == id; });
}

std::vector<CameraDevice> FakeCameraSystem::cameras() {
  std::lock_guard lock(mutex_);
  std::vector<CameraDevice> out;
  for (const auto& [device, settings] : devices_) out.push_back(device);
  return out;
}

std::unique_ptr<CameraSource> FakeCameraSystem::open(const std::string& id, CameraSize wanted) {
  std::lock_guard lock(mutex_);
  for (const auto& [device, settings] : devices_) {
    if (device.id != id) continue;
    wanted_.push_back(wanted);
    return std::make_unique<FakeCameraSource>(settings);
  }
  return nullptr;
}

std::vector<CameraSize> FakeCameraSystem::wantedSizes() const {
  std::lock_guard lock(mutex_);
  return wanted_;
}

}  // namespace brimlet::platform
