#include "export/gif_writer.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <system_error>

extern "C" {
#include <gif_lib.h>
#include <libimagequant.h>
#include <omp.h>
}

namespace brimlet {

namespace {

constexpr int kTolerance = 6;

void appendUInt16LE(std::uint16_t value, std::vector<std::uint8_t>& data) {
  data.push_back(static_cast<std::uint8_t>(value & 0xFF));
  data.push_back(static_cast<std::uint8_t>(value >> 8));
}

std::uint16_t clampToUInt16(int value) {
  return static_cast<std::uint16_t>(std::clamp(value, 0, 65535));
}

bool differs(const std::uint8_t* a, const std::uint8_t* b) {
  return std::abs(a[0] - b[0]) > kTolerance || std::abs(a[1] - b[1]) > kTolerance ||
         std::abs(a[2] - b[2]) > kTolerance;
}

// Reads ImageIO-style GIF bytes front to back; running past the end is the
// one failure it knows.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::span<const std::uint8_t> take(std::size_t count) {
    if (bytes_.size() - position_ < count) {
      throw GIFWriter::WriterError::unexpectedData("file ends early");
    }
    std::span<const std::uint8_t> out = bytes_.subspan(position_, count);
    position_ += count;
    return out;
  }
  std::uint8_t byte() { return take(1)[0]; }
  // Data sub-blocks up to and including the terminator; returns the whole
  // run as it stands and, in `data`, the sub-blocks' contents.
  std::span<const std::uint8_t> subBlocks(std::vector<std::uint8_t>* data = nullptr) {
    const std::size_t start = position_;
    while (true) {
      const std::uint8_t length = byte();
      if (length == 0) break;
      std::span<const std::uint8_t> block = take(length);
      if (data != nullptr) data->insert(data->end(), block.begin(), block.end());
    }
    return bytes_.subspan(start, position_ - start);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

std::size_t colourTableSize(std::uint8_t packed) { return 3u << ((packed & 7) + 1); }

struct LiqAttrDeleter {
  void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct LiqImageDeleter {
  void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct LiqResultDeleter {
  void operator()(liq_result* result) const { liq_result_destroy(result); }
};
struct GifMapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
struct GifEncoderDeleter {
  void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};

int appendToBuffer(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* buffer = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  buffer->insert(buffer->end(), bytes, bytes + length);
  return length;
}

// A one-image GIF of the pixels: libimagequant picks up to 256 colours,
// pixels with alpha below one half become the transparent index, giflib
// does the LZW coding. Throws WriterError::encodingFailed.
std::vector<std::uint8_t> encodeGif(std::span<const std::uint8_t> premultiplied, int width,
                                    int height) {
  auto failed = [] { return GIFWriter::WriterError::encodingFailed(); };
  const std::size_t count = static_cast<std::size_t>(width) * height;
  std::vector<std::uint8_t> straight(premultiplied.begin(), premultiplied.end());
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* pixel = &straight[4 * i];
    const int alpha = pixel[3];
    if (alpha == 0 || alpha == 255) continue;
    for (int c = 0; c < 3; ++c)
      pixel[c] = static_cast<std::uint8_t>(std::min(255, (pixel[c] * 255 + alpha / 2) / alpha));
  }

  // libimagequant shares its loops out over OpenMP threads, which spin between loops: on a frame
  // of a GIF's size they cost far more processor time than they save, most of all on a busy
  // machine. This thread's loops run on this thread alone.
  omp_set_num_threads(1);
  std::unique_ptr<liq_attr, LiqAttrDeleter> attr(liq_attr_create());
  if (!attr) throw failed();
  // Every frame of an export is quantised: the fastest setting costs a few
  // percent of quality against the default's eightfold time.
  liq_set_speed(attr.get(), 10);
  std::unique_ptr<liq_image, LiqImageDeleter> image(
      liq_image_create_rgba(attr.get(), straight.data(), width, height, 0));
  if (!image) throw failed();
  liq_result* rawResult = nullptr;
  if (liq_image_quantize(image.get(), attr.get(), &rawResult) != LIQ_OK) throw failed();
  std::unique_ptr<liq_result, LiqResultDeleter> result(rawResult);
  liq_set_dithering_level(result.get(), 1.0f);
  std::vector<std::uint8_t> indices(count);
  if (liq_write_remapped_image(result.get(), image.get(), indices.data(), indices.size()) !=
      LIQ_OK) {
    throw failed();
  }
  const liq_palette* palette = liq_get_palette(result.get());
  if (palette == nullptr || palette->count == 0) throw failed();

  // GIF knows one transparent colour: every see-through entry maps to it.
  std::optional<int> transparent;
  std::vector<int> remap(palette->count);
  for (unsigned i = 0; i < palette->count; ++i) {
    remap[i] = static_cast<int>(i);
    if (palette->entries[i].a < 128) {
      if (!transparent) transparent = static_cast<int>(i);
      remap[i] = *transparent;
    }
  }
  if (transparent) {
    for (std::uint8_t& index : indices) index = static_cast<std::uint8_t>(remap[index]);
  }

  const int bits = std::max(1, GifBitSize(static_cast<int>(palette->count)));
  std::vector<GifColorType> colours(std::size_t{1} << bits, GifColorType{0, 0, 0});
  for (unsigned i = 0; i < palette->count; ++i) {
    colours[i] = GifColorType{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
  }
  std::unique_ptr<ColorMapObject, GifMapDeleter> map(
      GifMakeMapObject(static_cast<int>(colours.size()), colours.data()));
  if (!map) throw failed();

  std::vector<std::uint8_t> out;
  int error = 0;
  std::unique_ptr<GifFileType, GifEncoderDeleter> gif(EGifOpen(&out, appendToBuffer, &error));
  if (!gif) throw failed();
  EGifSetGifVersion(gif.get(), true);
  if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, nullptr) == GIF_ERROR) throw failed();
  if (transparent) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.DelayTime = 0;
    control.TransparentColor = *transparent;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
        GIF_ERROR) {
      throw failed();
    }
  }
  if (EGifPutImageDesc(gif.get(), 0, 0, width, height, false, map.get()) == GIF_ERROR) {
    throw failed();
  }
  for (int y = 0; y < height; ++y) {
    if (EGifPutLine(gif.get(), indices.data() + static_cast<std::size_t>(y) * width, width) ==
        GIF_ERROR) {
      throw failed();
    }
  }
  if (EGifCloseFile(gif.release(), &error) == GIF_ERROR) throw failed();
  return out;
}

}  // namespace

GIFWriter::WriterError::WriterError(Kind kind, std::string text)
    : std::runtime_error(kind == Kind::encodingFailed ? "the GIF encoding failed" : text),
      kind_(kind),
      text_(std::move(text)) {}

GIFWriter::WriterError GIFWriter::WriterError::unexpectedData(std::string text) {
  return WriterError(Kind::unexpectedData, std::move(text));
}

GIFWriter::WriterError GIFWriter::WriterError::encodingFailed() {
  return WriterError(Kind::encodingFailed, {});
}

GIFWriter::GIFWriter(const std::filesystem::path& file, int width, int height, double frameDuration)
    : path_(file), delay_(delayFor(frameDuration)), width_(width), height_(height) {
  file_.reset(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file_) {
    throw std::system_error(errno, std::generic_category(), "cannot create " + file.string());
  }
  std::vector<std::uint8_t> header{'G', 'I', 'F', '8', '9', 'a'};
  appendUInt16LE(clampToUInt16(width), header);
  appendUInt16LE(clampToUInt16(height), header);
  header.insert(header.end(), {0x00, 0x00, 0x00, 0x21, 0xFF, 0x0B});
  for (char c : std::string_view("NETSCAPE2.0")) header.push_back(static_cast<std::uint8_t>(c));
  header.insert(header.end(), {0x03, 0x01, 0x00, 0x00, 0x00});
  writeAll(header);
}

GIFWriter::~GIFWriter() = default;

std::uint16_t GIFWriter::delayFor(double frameDuration) {
  const double hundredths = std::round(frameDuration * 100);
  if (!(hundredths > 0)) return 0;
  return hundredths >= 65535 ? 65535 : static_cast<std::uint16_t>(hundredths);
}

void GIFWriter::writeAll(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(file_.get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "cannot write " + path_.string());
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
}

void GIFWriter::addFrame(const QImage& image) {
  if (image.width() != width_ || image.height() != height_) {
    throw WriterError::unexpectedData("frame is " + std::to_string(image.width()) + "x" +
                                      std::to_string(image.height()) + ", not " +
                                      std::to_string(width_) + "x" + std::to_string(height_));
  }
  const QImage rgba = image.format() == QImage::Format_RGBA8888_Premultiplied
                          ? image
                          : image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  if (rgba.isNull()) throw WriterError::encodingFailed();
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> frame(rowBytes * height_, 0);
  for (int y = 0; y < height_; ++y) {
    std::memcpy(frame.data() + rowBytes * y, rgba.constScanLine(y), rowBytes);
  }

  if (!shown_) {
    encodePatch(frame, width_, height_, 0, 0);
    shown_ = std::move(frame);
    return;
  }
  std::vector<std::uint8_t>& shown = *shown_;
  Rect rect = changedRect(shown, frame, width_, height_);
  // An unchanged frame is still written, so that the timing stays whole.
  if (rect.isEmpty()) rect = Rect{0, 0, 1, 1};
  std::vector<std::uint8_t> patch(static_cast<std::size_t>(rect.width) * rect.height * 4, 0);
  for (int y = 0; y < rect.height; ++y) {
    for (int x = 0; x < rect.width; ++x) {
      const std::size_t canvas = (static_cast<std::size_t>(rect.y + y) * width_ + rect.x + x) * 4;
      if (!differs(&frame[canvas], &shown[canvas])) continue;
      std::uint8_t* out = &patch[(static_cast<std::size_t>(y) * rect.width + x) * 4];
      std::memcpy(out, &frame[canvas], 3);
      out[3] = 255;
      std::memcpy(&shown[canvas], &frame[canvas], 3);
    }
  }
  encodePatch(patch, rect.width, rect.height, rect.x, rect.y);
}

void GIFWriter::encodePatch(std::span<const std::uint8_t> pixels, int width, int height, int x,
                            int y) {
  // A canvas beyond 65535 pixels cannot place its patches.
  if (x < 0 || y < 0 || x > 65535 || y > 65535) throw WriterError::encodingFailed();
  const std::vector<std::uint8_t> gif = encodeGif(pixels, width, height);
  writeAll(copyImageBlocks(gif, delay_, x, y));
}

void GIFWriter::finish() {
  if (finished_) return;
  finished_ = true;
  const std::uint8_t trailer[] = {0x3B};
  writeAll(trailer);
  if (file_.close() != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot write " + path_.string());
  }
}

GIFWriter::Rect GIFWriter::changedRect(std::span<const std::uint8_t> shown,
                                       std::span<const std::uint8_t> frame, int width, int height) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  int left = width, right = -1, top = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* a = shown.data() + rowBytes * y;
    const std::uint8_t* b = frame.data() + rowBytes * y;
    if (std::memcmp(a, b, rowBytes) == 0) continue;
    bool changed = false;
    for (int x = 0; x < width; ++x) {
      if (!differs(a + 4 * x, b + 4 * x)) continue;
      changed = true;
      left = std::min(left, x);
      right = std::max(right, x);
    }
    if (!changed) continue;
    if (top < 0) top = y;
    bottom = y;
  }
  if (top < 0) return Rect{};
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

std::vector<std::uint8_t> GIFWriter::copyImageBlocks(std::span<const std::uint8_t> gif,
                                                     std::uint16_t delay, int x, int y) {
  Reader reader(gif);
  const std::span<const std::uint8_t> signature = reader.take(6);
  const std::string_view text(reinterpret_cast<const char*>(signature.data()), 6);
  if (text != "GIF89a" && text != "GIF87a") throw WriterError::unexpectedData("no GIF header");
  reader.take(4);
  const std::uint8_t screenPacked = reader.byte();
  reader.take(2);
  std::span<const std::uint8_t> globalTable;
  std::uint8_t replacementPacked = 0;
  if (screenPacked & 0x80) {
    globalTable = reader.take(colourTableSize(screenPacked));
    replacementPacked = 0x80 | (screenPacked & 7);
  }

  std::uint8_t controlPacked = 0x04;
  std::uint8_t transparentIndex = 0;
  while (true) {
    const std::uint8_t block = reader.byte();
    if (block == 0x21) {
      const std::uint8_t label = reader.byte();
      std::vector<std::uint8_t> data;
      reader.subBlocks(&data);
      if (label == 0xF9 && data.size() >= 4 && (data[0] & 1)) {
        transparentIndex = data[3];
        controlPacked = 0x05;
      }
    } else if (block == 0x2C) {
      const std::span<const std::uint8_t> source = reader.take(9);
      std::vector<std::uint8_t> descriptor(source.begin(), source.end());
      std::span<const std::uint8_t> table;
      if (descriptor[8] & 0x80) {
        table = reader.take(colourTableSize(descriptor[8]));
      } else {
        if (globalTable.empty()) throw WriterError::unexpectedData("no color table");
        table = globalTable;
        descriptor[8] = static_cast<std::uint8_t>(replacementPacked | (descriptor[8] & 0x60));
      }
      descriptor[0] = static_cast<std::uint8_t>(x & 0xFF);
      descriptor[1] = static_cast<std::uint8_t>((x >> 8) & 0xFF);
      descriptor[2] = static_cast<std::uint8_t>(y & 0xFF);
      descriptor[3] = static_cast<std::uint8_t>((y >> 8) & 0xFF);
      const std::uint8_t minimumCodeSize = reader.byte();
      const std::span<const std::uint8_t> data = reader.subBlocks();

      std::vector<std::uint8_t> out{0x21, 0xF9, 0x04, controlPacked};
      appendUInt16LE(delay, out);
      out.push_back(transparentIndex);
      out.push_back(0x00);
      out.push_back(0x2C);
      out.insert(out.end(), descriptor.begin(), descriptor.end());
      out.insert(out.end(), table.begin(), table.end());
      out.push_back(minimumCodeSize);
      out.insert(out.end(), data.begin(), data.end());
      return out;
    } else if (block == 0x3B) {
      throw WriterError::unexpectedData("no image");
    } else {
      throw WriterError::unexpectedData("unknown block " + std::to_string(block));
    }
  }
}

}  // namespace brimlet
