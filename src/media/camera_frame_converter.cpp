#include "media/camera_frame_converter.h"

#include <string>

#include "media/media_error.h"
#include "media/media_log.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace brimlet::media {

namespace {

bool isFullRange(const AVFrame& frame) {
  const auto format = static_cast<AVPixelFormat>(frame.format);
  return frame.color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P ||
         format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
}

}  // namespace

CameraFrameConverter::CameraFrameConverter(int width, int height) : width_(width), height_(height) {
  quietMediaLog();
  if (width <= 0 || height <= 0 || width % 2 || height % 2) {
    throw MediaError("convert a camera picture", "the picture size must be even and positive");
  }
}

CameraFrameConverter::~CameraFrameConverter() = default;

Frame CameraFrameConverter::wrap(const platform::CameraFrame& camera) {
  using platform::CameraPixelFormat;
  const std::size_t size = camera.data ? camera.data->size() : 0;
  const std::uint8_t* bytes = camera.data ? camera.data->data() : nullptr;
  if (camera.width <= 0 || camera.height <= 0 || bytes == nullptr) {
    throw MediaError("convert a camera picture", "the picture is empty");
  }
  Frame frame = makeFrame();
  if (camera.format == CameraPixelFormat::mjpeg) {
    if (!jpegDecoder_) {
      const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
      if (codec == nullptr) throw MediaError("decode a camera picture", "no MJPEG decoder");
      jpegDecoder_.reset(avcodec_alloc_context3(codec));
      if (!jpegDecoder_) throw std::bad_alloc();
      checkAv(avcodec_open2(jpegDecoder_.get(), codec, nullptr), "decode a camera picture");
    }
    checkAv(av_new_packet(packet_.get(), static_cast<int>(size)), "decode a camera picture");
    std::copy(bytes, bytes + size, packet_->data);
    const int sent = avcodec_send_packet(jpegDecoder_.get(), packet_.get());
    av_packet_unref(packet_.get());
    checkAv(sent, "decode a camera picture");
    checkAv(avcodec_receive_frame(jpegDecoder_.get(), frame.get()), "decode a camera picture");
    return frame;
  }
  const int rowBytes = camera.format == CameraPixelFormat::yuyv ? 2 * camera.width : camera.width;
  const std::size_t rows =
      camera.format == CameraPixelFormat::yuyv ? camera.height : camera.height + camera.height / 2;
  if (camera.bytesPerLine < rowBytes ||
      size < static_cast<std::size_t>(camera.bytesPerLine) * rows) {
    throw MediaError("convert a camera picture",
                     "the picture holds fewer bytes than its size needs");
  }
  frame->width = camera.width;
  frame->height = camera.height;
  frame->color_range = AVCOL_RANGE_MPEG;
  frame->data[0] = const_cast<std::uint8_t*>(bytes);
  frame->linesize[0] = camera.bytesPerLine;
  if (camera.format == CameraPixelFormat::yuyv) {
    frame->format = AV_PIX_FMT_YUYV422;
  } else {
    frame->format = AV_PIX_FMT_NV12;
    frame->data[1] = frame->data[0] + static_cast<std::size_t>(camera.bytesPerLine) * camera.height;
    frame->linesize[1] = camera.bytesPerLine;
  }
  return frame;
}

Frame CameraFrameConverter::convert(const platform::CameraFrame& camera) {
  const Frame source = wrap(camera);
  const auto format = static_cast<AVPixelFormat>(source->format);
  scaler_.reset(sws_getCachedContext(scaler_.release(), source->width, source->height, format,
                                     width_, height_, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                     nullptr, nullptr));
  if (!scaler_) throw MediaError("convert a camera picture", "the picture format is not supported");
  const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
  sws_setColorspaceDetails(scaler_.get(), coefficients, isFullRange(*source) ? 1 : 0, coefficients,
                           0, 0, 1 << 16, 1 << 16);
  Frame out = makeFrame();
  out->format = AV_PIX_FMT_YUV420P;
  out->width = width_;
  out->height = height_;
  out->color_range = AVCOL_RANGE_MPEG;
  checkAv(av_frame_get_buffer(out.get(), 0), "convert a camera picture");
  sws_scale(scaler_.get(), source->data, source->linesize, 0, source->height, out->data,
            out->linesize);
  return out;
}

}  // namespace brimlet::media
