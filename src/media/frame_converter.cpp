#include "media/frame_converter.h"

#include <new>

#include "media/media_error.h"

namespace brimlet::media {

namespace {

int swsColorspace(AVColorSpace space) {
  switch (space) {
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
      return SWS_CS_ITU601;
    case AVCOL_SPC_SMPTE240M:
      return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return SWS_CS_BT2020;
    case AVCOL_SPC_FCC:
      return SWS_CS_FCC;
    default:
      // Our own files are converted with BT.709 whether tagged or not.
      return SWS_CS_ITU709;
  }
}

void releaseBuffer(void* buffer) {
  AVBufferRef* reference = static_cast<AVBufferRef*>(buffer);
  av_buffer_unref(&reference);
}

}  // namespace

QImage FrameConverter::toImage(const AVFrame& frame) {
  const int width = frame.width;
  const int height = frame.height;
  const AVPixelFormat source = static_cast<AVPixelFormat>(frame.format);
  const int space = swsColorspace(frame.colorspace);
  const int fullRange = frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
  SwsContext* previous = scale_.release();
  SwsContext* cached =
      sws_getCachedContext(previous, width, height, source, width, height, AV_PIX_FMT_RGBA,
                           SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (cached == nullptr) throw MediaError("convert a frame", "no colour conversion for the frame");
  scale_.reset(cached);
  const int colour = space * 2 + fullRange;
  if (cached != previous || colour != scaleColour_) {
    sws_setColorspaceDetails(cached, sws_getCoefficients(space), fullRange,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    scaleColour_ = colour;
  }

  const int stride = FFALIGN(width * 4, 64);
  const std::size_t bytes = static_cast<std::size_t>(stride) * height;
  if (!pool_ || poolBytes_ != bytes) {
    pool_.reset(av_buffer_pool_init(bytes, nullptr));
    if (!pool_) throw std::bad_alloc();
    poolBytes_ = bytes;
  }
  AVBufferRef* buffer = av_buffer_pool_get(pool_.get());
  if (buffer == nullptr) throw std::bad_alloc();
  uint8_t* planes[4] = {buffer->data, nullptr, nullptr, nullptr};
  const int strides[4] = {stride, 0, 0, 0};
  sws_scale(cached, frame.data, frame.linesize, 0, height, planes, strides);
  return QImage(buffer->data, width, height, stride, QImage::Format_RGBA8888_Premultiplied,
                releaseBuffer, buffer);
}

}  // namespace brimlet::media
