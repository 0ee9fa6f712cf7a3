#include "tools/wayland/pipewire_test_source.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>

// The SPA builder macros use statement expressions, a GNU extension.
#pragma GCC diagnostic ignored "-Wpedantic"

namespace brimlet::fixtures {
namespace {

constexpr int kCursorMetaSize =
    static_cast<int>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) +
    PipeWireTestSource::kCursorSide * PipeWireTestSource::kCursorSide * 4;

}  // namespace

struct PipeWireTestSource::State {
  int width = 0;
  int height = 0;
  QRgb colour = 0;
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_stream* stream = nullptr;
  spa_source* timer = nullptr;
  spa_hook listener{};
  pw_stream_events events{};
  int frame = 0;
  std::mutex lock;  // guards node
  std::condition_variable changed;
  std::uint32_t node = SPA_ID_INVALID;

  void onStateChanged(pw_stream_state state) {
    if (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING) {
      std::lock_guard guard(lock);
      node = pw_stream_get_node_id(stream);
      changed.notify_all();
    }
  }

  void onFormat() {
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* params[3];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
        SPA_PARAM_BUFFERS_size, SPA_POD_Int(width * height * 4), SPA_PARAM_BUFFERS_stride,
        SPA_POD_Int(width * 4), SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd)));
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
    params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size, SPA_POD_Int(kCursorMetaSize)));
    pw_stream_update_params(stream, params, 3);
  }

  void onProcess() {
    pw_buffer* buffer = pw_stream_dequeue_buffer(stream);
    if (buffer == nullptr) return;
    spa_buffer* b = buffer->buffer;
    spa_data& data = b->datas[0];
    if (data.data != nullptr) {
      auto* pixels = static_cast<std::uint32_t*>(data.data);
      for (int i = 0; i < width * height; ++i) pixels[i] = 0xff000000u | colour;
      data.chunk->offset = 0;
      data.chunk->stride = width * 4;
      data.chunk->size = static_cast<std::uint32_t>(width * height * 4);
    }
    if (auto* header = static_cast<spa_meta_header*>(
            spa_buffer_find_meta_data(b, SPA_META_Header, sizeof(spa_meta_header)))) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      header->pts = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
      header->flags = 0;
      header->seq = static_cast<std::uint64_t>(frame);
    }
    if (auto* cursor = static_cast<spa_meta_cursor*>(
            spa_buffer_find_meta_data(b, SPA_META_Cursor, kCursorMetaSize))) {
      cursor->id = 1;
      cursor->flags = 0;
      cursor->position.x = frame % (width - kCursorSide);
      cursor->position.y = kCursorRow;
      cursor->hotspot.x = kHotSpotX;
      cursor->hotspot.y = kHotSpotY;
      cursor->bitmap_offset = sizeof(spa_meta_cursor);
      auto* bitmap = reinterpret_cast<spa_meta_bitmap*>(reinterpret_cast<std::uint8_t*>(cursor) +
                                                        cursor->bitmap_offset);
      bitmap->format = SPA_VIDEO_FORMAT_RGBA;
      bitmap->size.width = kCursorSide;
      bitmap->size.height = kCursorSide;
      bitmap->stride = kCursorSide * 4;
      bitmap->offset = sizeof(spa_meta_bitmap);
      auto* pixels = reinterpret_cast<std::uint8_t*>(bitmap) + bitmap->offset;
      for (int i = 0; i < kCursorSide * kCursorSide; ++i) {
        pixels[i * 4] = 0xff;
        pixels[i * 4 + 1] = 0;
        pixels[i * 4 + 2] = 0;
        pixels[i * 4 + 3] = 0xff;
      }
    }
    ++frame;
    pw_stream_queue_buffer(stream, buffer);
  }
};

PipeWireTestSource::PipeWireTestSource(int width, int height, QRgb colour)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.width = width;
  s.height = height;
  s.colour = colour & 0xffffff;
  pw_init(nullptr, nullptr);
  s.loop = pw_thread_loop_new("Brimlet.source", nullptr);
  s.context = pw_context_new(pw_thread_loop_get_loop(s.loop), nullptr, 0);
  pw_thread_loop_start(s.loop);
  pw_thread_loop_lock(s.loop);
  s.core = pw_context_connect(s.context, nullptr, 0);
  if (s.core != nullptr) {
    s.stream =
        pw_stream_new(s.core, "Brimlet test source",
                      pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_MEDIA_TYPE,
                                        "Video", PW_KEY_MEDIA_CATEGORY, "Source", nullptr));
    s.events.version = PW_VERSION_STREAM_EVENTS;
    s.events.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char*) {
      static_cast<State*>(data)->onStateChanged(state);
    };
    s.events.param_changed = [](void* data, std::uint32_t id, const spa_pod* param) {
      if (id == SPA_PARAM_Format && param != nullptr) static_cast<State*>(data)->onFormat();
    };
    s.events.process = [](void* data) { static_cast<State*>(data)->onProcess(); };
    pw_stream_add_listener(s.stream, &s.listener, &s.events, &s);
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    spa_rectangle size{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    spa_fraction rate{30, 1};
    const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_Id(SPA_VIDEO_FORMAT_BGRx), SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)))};
    pw_stream_connect(
        s.stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), params,
        1);
    // A driver makes its own cycles: one every 33 ms.
    s.timer = pw_loop_add_timer(
        pw_thread_loop_get_loop(s.loop),
        [](void* data, std::uint64_t) {
          auto* state = static_cast<State*>(data);
          if (pw_stream_get_state(state->stream, nullptr) == PW_STREAM_STATE_STREAMING) {
            pw_stream_trigger_process(state->stream);
          }
        },
        &s);
    timespec first{0, 1};
    timespec interval{0, 33 * 1000 * 1000};
    pw_loop_update_timer(pw_thread_loop_get_loop(s.loop), s.timer, &first, &interval, false);
  }
  pw_thread_loop_unlock(s.loop);
}

PipeWireTestSource::~PipeWireTestSource() {
  State& s = *state_;
  pw_thread_loop_lock(s.loop);
  if (s.timer) pw_loop_destroy_source(pw_thread_loop_get_loop(s.loop), s.timer);
  if (s.stream) pw_stream_destroy(s.stream);
  if (s.core) pw_core_disconnect(s.core);
  pw_thread_loop_unlock(s.loop);
  pw_thread_loop_stop(s.loop);
  pw_context_destroy(s.context);
  pw_thread_loop_destroy(s.loop);
}

std::uint32_t PipeWireTestSource::nodeID() {
  State& s = *state_;
  std::unique_lock guard(s.lock);
  s.changed.wait_for(guard, std::chrono::seconds(10), [&] { return s.node != SPA_ID_INVALID; });
  return s.node == SPA_ID_INVALID ? 0 : s.node;
}

}  // namespace brimlet::fixtures
