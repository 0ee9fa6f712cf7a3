#pragma once

// The desktop's input where the display server gives clients none (Wayland):
// buttons, wheel and keys straight from the kernel's input devices, which
// only members of the "input" group may read. Keyboards and pointers are
// found by what they can do; devices plugged in or removed while listening
// are taken up or let go (inotify on the device folder). Where the pointer
// is comes from a position source, read at every button and wheel click
// and 60 times a second for moves. A thread of our own reads the devices;
// stop() wakes its poll() through an eventfd.

#include <map>
#include <memory>
#include <string>

#include "platform/evdev/evdev_device.h"
#include "platform/evdev/evdev_input_decoder.h"
#include "platform/file_descriptor.h"
#include "platform/input_monitor.h"
#include "platform/poll_thread.h"

namespace brimlet::platform::evdev {

class EvdevInputMonitor final : public InputMonitor {
 public:
  // How a device of the folder is opened: EvdevDevice::open, unless a test
  // reads recorded records from files of its own.
  using DeviceOpener = std::function<std::optional<EvdevDevice>(const std::string& path)>;

  // `position` is called on the listening thread and must not block.
  explicit EvdevInputMonitor(EvdevInputDecoder::PositionSource position,
                             std::string folder = kInputDeviceFolder,
                             DeviceOpener open = &EvdevDevice::open);
  ~EvdevInputMonitor() override;
  EvdevInputMonitor(const EvdevInputMonitor&) = delete;
  EvdevInputMonitor& operator=(const EvdevInputMonitor&) = delete;

  // Listens also when no device can be read (the user is not in the input
  // group, or none is plugged in): the take then has the pointer's moves
  // but no clicks or keys. False only when the thread cannot be set up.
  bool start(Handler handler) override;
  void stop() override;

 private:
  // Everything the listening thread owns while it runs.
  struct Listener {
    std::string folder;
    DeviceOpener opener;
    FileDescriptor watch;  // inotify on the folder; none when it cannot be watched
    EvdevInputDecoder decoder;
    // Open devices by file name, each numbered for the decoder.
    struct Open {
      int number = 0;
      EvdevDevice device;
    };
    std::map<std::string, Open> devices;
    int nextNumber = 0;

    Listener(std::string folderPath, DeviceOpener openWith,
             EvdevInputDecoder::PositionSource position, Handler handler);
    void openAll();
    void openDevice(const std::string& name);
    void closeDevice(const std::string& name);
    void readWatch();
    void run(int wakeFd);
  };

  EvdevInputDecoder::PositionSource position_;
  std::string folder_;
  DeviceOpener open_;
  std::unique_ptr<Listener> listener_;
  PollThread thread_;
};

}  // namespace brimlet::platform::evdev
