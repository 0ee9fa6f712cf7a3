#include "platform/wayland/pipewire_cast_reader.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/param/video/raw.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>

#include "base/published_pointer.h"
#include "base/serial_queue.h"
#include "platform/host_clock.h"
#include "platform/screen/scaled_picture.h"
#include "platform/wayland/screen_cast.h"

// The SPA builder macros use statement expressions, a GNU extension.
#pragma GCC diagnostic ignored "-Wpedantic"

namespace brimlet::platform::wayland {
namespace {

constexpr double kStartSeconds = 10;
// The largest cursor picture asked for in the metadata.
constexpr int kCursorSide = 256;

constexpr int cursorMetaSize(int side) {
  return static_cast<int>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + side * side * 4;
}

void initPipeWire() {
  static std::once_flag once;
  std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

[[noreturn]] void fail(CaptureError::Case which, CaptureError::Step step, std::string detail = {}) {
  throw CaptureError(which, step, std::move(detail));
}

}  // namespace

// The pictures one subscriber may have out at once.
struct PipeWireCastReader::Pool : std::enable_shared_from_this<Pool> {
  Pool(int count, int w, int h) : width(w), height(h), buffers(count), free(count, true) {
    for (auto& buffer : buffers) buffer.resize(static_cast<std::size_t>(w) * h * 4);
  }
  int width;
  int height;
  std::vector<std::vector<std::uint8_t>> buffers;
  std::mutex lock;  // guards free
  std::vector<bool> free;

  class Image final : public ScreenImage {
   public:
    Image(std::shared_ptr<Pool> pool, int index) : pool_(std::move(pool)), index_(index) {}
    ~Image() override {
      std::lock_guard guard(pool_->lock);
      pool_->free[index_] = true;
    }
    const std::uint8_t* pixels() const override { return pool_->buffers[index_].data(); }
    int width() const override { return pool_->width; }
    int height() const override { return pool_->height; }
    int bytesPerLine() const override { return pool_->width * 4; }

   private:
    std::shared_ptr<Pool> pool_;
    int index_;
  };

  // The index of a free buffer, taken; -1 when every one is out.
  int acquire() {
    std::lock_guard guard(lock);
    for (std::size_t i = 0; i < free.size(); ++i) {
      if (free[i]) {
        free[i] = false;
        return static_cast<int>(i);
      }
    }
    return -1;
  }
};

struct PipeWireCastReader::Reader {
  int key = 0;
  Subscriber subscriber;
  std::shared_ptr<Pool> pool;
  std::shared_ptr<ScreenCapture::Output> output;
  double last = -std::numeric_limits<double>::infinity();
};

// The PipeWire objects; made and destroyed under the loop's lock.
struct PipeWireCastReader::Loop {
  pw_thread_loop* thread = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_registry* registry = nullptr;
  pw_stream* stream = nullptr;
  spa_hook coreListener{};
  spa_hook registryListener{};
  spa_hook streamListener{};
  pw_core_events coreEvents{};
  pw_registry_events registryEvents{};
  pw_stream_events streamEvents{};
  std::condition_variable changed;  // with the reader's lock_
};

PipeWireCastReader::PipeWireCastReader(ScreenCast& cast)
    : cast_(cast), nodeID_(cast.stream().nodeID) {}

PipeWireCastReader::~PipeWireCastReader() { disconnect(); }

PipeWireCastReader::Counters PipeWireCastReader::counters() const {
  std::lock_guard guard(lock_);
  return counters_;
}

void PipeWireCastReader::connect() {
  initPipeWire();
  FileDescriptor remote = cast_.openRemote();
  auto loop = std::make_unique<Loop>();
  loop->thread = pw_thread_loop_new("Brimlet.cast", nullptr);
  if (loop->thread == nullptr)
    fail(CaptureError::Case::failed, CaptureError::Step::pipeWireNotStarted);
  loop->context = pw_context_new(pw_thread_loop_get_loop(loop->thread), nullptr, 0);
  if (loop->context == nullptr || pw_thread_loop_start(loop->thread) < 0) {
    if (loop->context) pw_context_destroy(loop->context);
    pw_thread_loop_destroy(loop->thread);
    fail(CaptureError::Case::failed, CaptureError::Step::pipeWireNotStarted);
  }
  loop_ = std::move(loop);
  Loop& l = *loop_;
  pw_thread_loop_lock(l.thread);
  // The core owns the descriptor from here on, also when it fails.
  l.core = remote ? pw_context_connect_fd(l.context, remote.release(), nullptr, 0)
                  : pw_context_connect(l.context, nullptr, 0);
  if (l.core == nullptr) {
    pw_thread_loop_unlock(l.thread);
    disconnect();
    fail(CaptureError::Case::serverUnavailable, CaptureError::Step::pipeWireSilent);
  }
  l.coreEvents.version = PW_VERSION_CORE_EVENTS;
  l.coreEvents.error = [](void* data, std::uint32_t id, int, int res, const char* message) {
    auto* self = static_cast<PipeWireCastReader*>(data);
    if (id != PW_ID_CORE && res != -EPIPE) return;
    self->onStateChanged(PW_STREAM_STATE_ERROR, message);
  };
  pw_core_add_listener(l.core, &l.coreListener, &l.coreEvents, this);

  l.registry = pw_core_get_registry(l.core, PW_VERSION_REGISTRY, 0);
  l.registryEvents.version = PW_VERSION_REGISTRY_EVENTS;
  l.registryEvents.global_remove = [](void* data, std::uint32_t id) {
    static_cast<PipeWireCastReader*>(data)->onNodeRemoved(id);
  };
  pw_registry_add_listener(l.registry, &l.registryListener, &l.registryEvents, this);

  l.stream = pw_stream_new(l.core, "Brimlet screen",
                           pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                             "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
  l.streamEvents.version = PW_VERSION_STREAM_EVENTS;
  l.streamEvents.state_changed = [](void* data, pw_stream_state, pw_stream_state state,
                                    const char* error) {
    static_cast<PipeWireCastReader*>(data)->onStateChanged(state, error);
  };
  l.streamEvents.param_changed = [](void* data, std::uint32_t id, const spa_pod* param) {
    if (id == SPA_PARAM_Format && param != nullptr) {
      static_cast<PipeWireCastReader*>(data)->onFormat(param);
    }
  };
  l.streamEvents.process = [](void* data) { static_cast<PipeWireCastReader*>(data)->onProcess(); };
  pw_stream_add_listener(l.stream, &l.streamListener, &l.streamEvents, this);

  std::uint8_t buffer[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
  spa_rectangle defaultSize{1280, 720};
  spa_rectangle minimumSize{1, 1};
  spa_rectangle maximumSize{16384, 16384};
  spa_fraction defaultRate{0, 1};
  spa_fraction minimumRate{0, 1};
  spa_fraction maximumRate{1000, 1};
  // BGRx and BGRA lie in memory as the pictures of ScreenImage do.
  const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
      SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
      SPA_FORMAT_VIDEO_format,
      SPA_POD_CHOICE_ENUM_Id(3, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx,
                             SPA_VIDEO_FORMAT_BGRA),
      SPA_FORMAT_VIDEO_size,
      SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &minimumSize, &maximumSize),
      SPA_FORMAT_VIDEO_framerate,
      SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &minimumRate, &maximumRate)))};
  const int connected = pw_stream_connect(
      l.stream, PW_DIRECTION_INPUT, nodeID_,
      static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params,
      1);
  pw_thread_loop_unlock(l.thread);
  if (connected < 0) {
    disconnect();
    fail(CaptureError::Case::failed, CaptureError::Step::castUnreadable);
  }
}

void PipeWireCastReader::disconnect() {
  if (!loop_) return;
  Loop& l = *loop_;
  pw_thread_loop_lock(l.thread);
  if (l.stream) {
    spa_hook_remove(&l.streamListener);
    pw_stream_destroy(l.stream);
  }
  if (l.registry) {
    spa_hook_remove(&l.registryListener);
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(l.registry));
  }
  if (l.core) {
    spa_hook_remove(&l.coreListener);
    pw_core_disconnect(l.core);
  }
  pw_thread_loop_unlock(l.thread);
  pw_thread_loop_stop(l.thread);
  pw_context_destroy(l.context);
  pw_thread_loop_destroy(l.thread);
  loop_.reset();
}

int PipeWireCastReader::subscribe(Subscriber subscriber) {
  const ScreenStreamConfiguration& configuration = subscriber.configuration;
  const std::lock_guard serial(subscribing_);
  std::unique_lock guard(lock_);
  if (ended_ || cast_.hasEnded()) {
    fail(CaptureError::Case::sourceGone, CaptureError::Step::sourceGone);
  }
  if (!loop_) {
    streaming_ = false;
    failure_.reset();
    guard.unlock();
    connect();
    guard.lock();
  }
  const bool ready = loop_->changed.wait_for(guard, std::chrono::duration<double>(kStartSeconds),
                                             [&] { return streaming_ || failure_ || ended_; });
  if (!streaming_) {
    const std::string reason = failure_ ? *failure_ : std::string();
    const bool gone = ended_;
    const bool alone = readers_.empty();
    guard.unlock();
    if (alone) disconnect();
    if (gone) {
      fail(CaptureError::Case::sourceGone, CaptureError::Step::sourceGone);
    }
    if (ready) fail(CaptureError::Case::failed, CaptureError::Step::castFailed, reason);
    fail(CaptureError::Case::failed, CaptureError::Step::castNotStarted);
  }
  auto reader = std::make_unique<Reader>();
  reader->key = nextKey_++;
  reader->pool = std::make_shared<Pool>(std::max(1, configuration.queueDepth), configuration.width,
                                        configuration.height);
  reader->output = std::make_shared<ScreenCapture::Output>(std::move(subscriber.output));
  reader->subscriber = std::move(subscriber);
  const int key = reader->key;
  readers_.push_back(std::move(reader));
  return key;
}

void PipeWireCastReader::unsubscribe(int key) {
  const std::lock_guard serial(subscribing_);
  bool last = false;
  {
    std::lock_guard guard(lock_);
    std::erase_if(readers_, [&](const std::unique_ptr<Reader>& r) { return r->key == key; });
    last = readers_.empty();
  }
  // A loop cannot stop itself: a reader that ends in one of the stream's
  // callbacks leaves the connection to the destructor.
  if (last && loop_ && !pw_thread_loop_in_thread(loop_->thread)) disconnect();
}

void PipeWireCastReader::onStateChanged(int state, const char* error) {
  std::unique_lock guard(lock_);
  if (state == PW_STREAM_STATE_STREAMING) {
    streaming_ = true;
  } else if (state == PW_STREAM_STATE_ERROR) {
    failure_ = error != nullptr ? error : "unknown error";
  } else if (state == PW_STREAM_STATE_UNCONNECTED && streaming_) {
    failure_ = "the stream was disconnected";
  } else {
    return;
  }
  if (loop_) loop_->changed.notify_all();
  const bool wasStreaming = streaming_ && state != PW_STREAM_STATE_STREAMING;
  guard.unlock();
  if (wasStreaming) {
    endWith(CaptureError(CaptureError::Case::sourceGone, CaptureError::Step::castEnded));
  }
}

void PipeWireCastReader::onNodeRemoved(std::uint32_t id) {
  if (id != nodeID_) return;
  {
    std::lock_guard guard(lock_);
    if (loop_) loop_->changed.notify_all();
  }
  endWith(CaptureError(CaptureError::Case::sourceGone, CaptureError::Step::castEnded));
}

void PipeWireCastReader::endWith(const CaptureError& error) {
  std::vector<ScreenCapture::DidStop> told;
  {
    std::lock_guard guard(lock_);
    if (ended_) return;
    ended_ = true;
    if (loop_) loop_->changed.notify_all();
    for (const std::unique_ptr<Reader>& reader : readers_) {
      if (reader->subscriber.didStop) told.push_back(reader->subscriber.didStop);
    }
    readers_.clear();
  }
  cast_.markEnded();
  forgetPointerPosition();
  for (const ScreenCapture::DidStop& didStop : told) didStop(error);
}

void PipeWireCastReader::onFormat(const void* pod) {
  spa_video_info_raw info{};
  if (spa_format_video_raw_parse(static_cast<const spa_pod*>(pod), &info) < 0) return;
  {
    std::lock_guard guard(lock_);
    width_ = static_cast<int>(info.size.width);
    height_ = static_cast<int>(info.size.height);
  }
  std::uint8_t buffer[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
  const spa_pod* params[3];
  params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
      SPA_POD_CHOICE_RANGE_Int(8, 2, 16), SPA_PARAM_BUFFERS_dataType,
      SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
  params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
      SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
  params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
      SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size,
      SPA_POD_CHOICE_RANGE_Int(cursorMetaSize(64), cursorMetaSize(1),
                               cursorMetaSize(kCursorSide))));
  pw_stream_update_params(loop_->stream, params, 3);
}

void PipeWireCastReader::publishPointer(int x, int y) {
  // Stream pixels to the desktop's points: the cast's frame is in points,
  // its pictures may have more pixels (a scaled output).
  const QRect frame = cast_.frame();
  double scale = 1;
  {
    std::lock_guard guard(lock_);
    if (frame.width() > 0 && width_ > 0) scale = static_cast<double>(frame.width()) / width_;
  }
  publishPointerPosition(QPointF(frame.x() + x * scale, frame.y() + y * scale));
}

void PipeWireCastReader::readCursor(const void* data) {
  const auto* cursor = static_cast<const spa_meta_cursor*>(data);
  if (!spa_meta_cursor_is_valid(cursor)) return;
  publishPointer(cursor->position.x, cursor->position.y);
  std::uint32_t serial = 0;
  {
    std::lock_guard guard(lock_);
    ++counters_.cursorUpdates;
  }
  if (cursor->bitmap_offset < sizeof(spa_meta_cursor)) return;
  const auto* bitmap = reinterpret_cast<const spa_meta_bitmap*>(
      static_cast<const std::uint8_t*>(data) + cursor->bitmap_offset);
  if (bitmap->format == SPA_VIDEO_FORMAT_UNKNOWN) return;
  const int width = static_cast<int>(bitmap->size.width);
  const int height = static_cast<int>(bitmap->size.height);
  const int stride = bitmap->stride;
  // An offset of 0 means no picture: the pointer is hidden.
  if (bitmap->offset < sizeof(spa_meta_bitmap) || width <= 0 || height <= 0 ||
      width > kCursorSide || height > kCursorSide || stride < width * 4) {
    return;
  }
  {
    std::lock_guard guard(lock_);
    serial = ++cursorSerial_;
  }
  // Desktops send cursors in one of these two; the alpha is straight.
  QImage::Format format = QImage::Format_RGBA8888;
  if (bitmap->format == SPA_VIDEO_FORMAT_BGRA) {
    format = QImage::Format_ARGB32;
  } else if (bitmap->format != SPA_VIDEO_FORMAT_RGBA) {
    return;
  }
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(bitmap) + bitmap->offset;
  CursorImage cursorImage;
  cursorImage.image =
      QImage(pixels, width, height, stride, format).convertToFormat(QImage::Format_RGBA8888);
  cursorImage.hotSpotX = cursor->hotspot.x;
  cursorImage.hotSpotY = cursor->hotspot.y;
  cursorImage.serial = serial;
  cast_.setCursorImage(std::move(cursorImage));
}

void PipeWireCastReader::onProcess() {
  pw_stream* stream = loop_->stream;
  pw_buffer* latest = nullptr;
  // Only the newest picture matters; every buffer's cursor metadata does.
  while (pw_buffer* buffer = pw_stream_dequeue_buffer(stream)) {
    {
      std::lock_guard guard(lock_);
      ++counters_.buffers;
    }
    if (const void* cursor =
            spa_buffer_find_meta_data(buffer->buffer, SPA_META_Cursor, sizeof(spa_meta_cursor))) {
      readCursor(cursor);
    }
    const spa_data& data = buffer->buffer->datas[0];
    const bool picture = buffer->buffer->n_datas > 0 && data.data != nullptr &&
                         data.chunk != nullptr && data.chunk->size > 0 &&
                         (data.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) == 0;
    if (!picture) {
      pw_stream_queue_buffer(stream, buffer);
      continue;
    }
    if (latest) pw_stream_queue_buffer(stream, latest);
    latest = buffer;
  }
  if (latest == nullptr) return;
  const spa_buffer* buffer = latest->buffer;
  double hostTime = hostTimeSeconds();
  if (const auto* header = static_cast<const spa_meta_header*>(
          spa_buffer_find_meta_data(buffer, SPA_META_Header, sizeof(spa_meta_header)))) {
    // The compositor's time of the picture, on the monotonic clock; a
    // producer that sends another clock's time is not believed.
    const double pts = static_cast<double>(header->pts) / 1e9;
    if (header->pts > 0 && std::abs(pts - hostTime) < 1) hostTime = pts;
  }
  const spa_data& data = buffer->datas[0];
  int width = 0;
  int height = 0;
  {
    std::lock_guard guard(lock_);
    width = width_;
    height = height_;
  }
  const int stride = data.chunk->stride > 0 ? data.chunk->stride : width * 4;
  const std::size_t needed = static_cast<std::size_t>(stride) * height;
  if (width > 0 && height > 0 && data.chunk->offset + needed <= data.maxsize) {
    deliver(static_cast<const std::uint8_t*>(data.data) + data.chunk->offset, width, height, stride,
            hostTime);
  }
  pw_stream_queue_buffer(stream, latest);
}

void PipeWireCastReader::deliver(const std::uint8_t* pixels, int width, int height, int stride,
                                 double hostTime) {
  std::lock_guard guard(lock_);
  ++counters_.pictures;
  const QImage source(pixels, width, height, stride, QImage::Format_RGB32);
  for (const std::unique_ptr<Reader>& reader : readers_) {
    const ScreenStreamConfiguration& configuration = reader->subscriber.configuration;
    // Frames a little early for the reader's rate still count, so that a
    // source at the same rate is not halved by jitter.
    if (hostTime - reader->last < configuration.minimumFrameInterval * 0.8) continue;
    const int index = reader->pool->acquire();
    if (index < 0) continue;  // every picture is still with the consumer
    reader->last = hostTime;
    auto image = std::make_shared<Pool::Image>(reader->pool, index);
    const int targetWidth = reader->pool->width;
    const int targetHeight = reader->pool->height;
    std::uint8_t* target = reader->pool->buffers[index].data();
    const int extraWidth = width - targetWidth;
    const int extraHeight = height - targetHeight;
    if (extraWidth >= 0 && extraWidth <= 1 && extraHeight >= 0 && extraHeight <= 1) {
      // At most one pixel larger (recordings are of even size): cut.
      for (int row = 0; row < targetHeight; ++row) {
        std::memcpy(target + static_cast<std::size_t>(row) * targetWidth * 4,
                    pixels + static_cast<std::size_t>(row) * stride,
                    static_cast<std::size_t>(targetWidth) * 4);
      }
    } else {
      QImage picture(target, targetWidth, targetHeight, targetWidth * 4, QImage::Format_RGB32);
      drawScaledPicture(source, picture, configuration);
    }
    ScreenSample sample;
    sample.status = FrameStatus::complete;
    sample.hostTime = hostTime;
    sample.image = std::move(image);
    reader->subscriber.queue->async(
        [output = reader->output, sample = std::move(sample)]() mutable {
          (*output)(std::move(sample));
        });
  }
}

}  // namespace brimlet::platform::wayland
