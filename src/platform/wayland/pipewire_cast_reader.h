#pragma once

// Reads the PipeWire stream of one cast and hands its pictures to every
// screen stream of the cast (the recorder, the live preview), each at its
// own size and rate. PipeWire sends a buffer only when the picture changed;
// each buffer's header gives the time the compositor showed it, on the
// monotonic clock. Cursor metadata, where the cast carries it, gives the
// cast's cursor picture and the published pointer position. Runs on a PipeWire thread loop of its
// own, connected while a screen stream reads it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen/screen_capture.h"

struct pw_thread_loop;
struct pw_stream;

namespace brimlet {
class SerialQueue;
}

namespace brimlet::platform::wayland {

class ScreenCast;

class PipeWireCastReader {
 public:
  // Reads `cast`, which must outlive the reader.
  explicit PipeWireCastReader(ScreenCast& cast);
  ~PipeWireCastReader();
  PipeWireCastReader(const PipeWireCastReader&) = delete;
  PipeWireCastReader& operator=(const PipeWireCastReader&) = delete;

  struct Subscriber {
    ScreenStreamConfiguration configuration;
    SerialQueue* queue = nullptr;
    ScreenCapture::Output output;
    ScreenCapture::DidStop didStop;
  };
  // Adds a reader of the pictures and returns its key; connects the stream
  // first when it is the first one, and blocks until the stream runs.
  // Throws CaptureError (sourceGone once the cast has ended).
  int subscribe(Subscriber subscriber);
  // After it returns, nothing more is queued for the key. Never throws.
  void unsubscribe(int key);

  // What the buffers delivered so far; for tests and logs.
  struct Counters {
    std::int64_t buffers = 0;
    std::int64_t pictures = 0;
    std::int64_t cursorUpdates = 0;
  };
  Counters counters() const;

 private:
  struct Loop;
  struct Pool;
  struct Reader;

  void connect();
  void disconnect();
  // On the loop thread.
  void onStateChanged(int state, const char* error);
  void onFormat(const void* pod);
  void onProcess();
  void onNodeRemoved(std::uint32_t id);
  void readCursor(const void* meta);
  void publishPointer(int x, int y);
  void deliver(const std::uint8_t* pixels, int width, int height, int stride, double hostTime);
  void endWith(const CaptureError& error);

  ScreenCast& cast_;
  std::uint32_t nodeID_ = 0;

  // Held by subscribe and unsubscribe throughout, so that two first readers
  // do not both connect and a last one's disconnect ends before the next
  // connect; taken before lock_, never on the loop thread.
  std::mutex subscribing_;
  std::unique_ptr<Loop> loop_;
  // Guards what the loop thread and the subscribers share: everything below.
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<Reader>> readers_;
  int nextKey_ = 1;
  int width_ = 0;
  int height_ = 0;
  bool streaming_ = false;
  bool ended_ = false;
  std::optional<std::string> failure_;
  Counters counters_;
  std::uint32_t cursorSerial_ = 0;
};

}  // namespace brimlet::platform::wayland
