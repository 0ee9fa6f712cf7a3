#pragma once

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/ordered_workers.h"
#include "platform/file_descriptor.h"

namespace brimlet {

// Writes an endlessly looping GIF89a frame by frame. After the first frame
// only the rectangle that changed since the picture the viewer already sees
// is sent, with unchanged pixels inside it transparent. Each frame or patch
// is quantised (libimagequant) and LZW-coded (giflib) as a one-image GIF in
// memory, whose colour table and image data are then copied into the file
// with this writer's own timing, placement and transparency. The patches
// are worked out in order on the caller's thread, and quantised and coded on
// `encoders` threads of the writer's own (none for one), at most a few
// frames ahead of what reaches the file.
// Used by one export task; not thread-safe.
class GIFWriter {
 public:
  class WriterError : public std::runtime_error {
   public:
    enum class Kind { unexpectedData, encodingFailed };
    static WriterError unexpectedData(std::string text);
    static WriterError encodingFailed();
    Kind kind() const { return kind_; }
    // The unexpectedData message; empty for encodingFailed.
    const std::string& text() const { return text_; }

   private:
    WriterError(Kind kind, std::string text);
    Kind kind_;
    std::string text_;
  };

  // A rectangle of the canvas, rows from the top.
  struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const Rect&) const = default;
  };

  // Creates (or empties) the file and writes the header. Throws
  // std::system_error when the file cannot be created or written.
  GIFWriter(const std::filesystem::path& file, int width, int height, double frameDuration,
            int encoders = 1);
  // Waits for the frames being coded, then closes the file, ignoring
  // errors, without writing the trailer.
  ~GIFWriter();
  GIFWriter(const GIFWriter&) = delete;
  GIFWriter& operator=(const GIFWriter&) = delete;

  // Adds one frame of exactly width x height pixels; frames coded by then
  // are written. Throws WriterError or std::system_error, for this frame or
  // an earlier one still being coded; the file is then incomplete.
  void addFrame(const QImage& image);
  // Writes the frames still being coded, the trailer, and closes the file;
  // nothing when called again. Throws what addFrame throws.
  void finish();

  // Hundredths of a second per frame: frameDuration x 100 rounded half away
  // from zero, clamped to 0 ... 65535.
  static std::uint16_t delayFor(double frameDuration);
  // The bounding box of the pixels whose red, green or blue differs from
  // `shown` by more than 6 (both width x height premultiplied RGBA8 rows
  // from the top); empty when none does.
  static Rect changedRect(std::span<const std::uint8_t> shown, std::span<const std::uint8_t> frame,
                          int width, int height);
  // Parses a one-image GIF and returns its image as one frame of this
  // writer's file: graphic control block with `delay` and the GIF's own
  // transparency, the image descriptor placed at (x, y), a local colour table
  // (the global one moved in when the image has none) and the LZW data as it
  // stands. Throws WriterError::unexpectedData.
  static std::vector<std::uint8_t> copyImageBlocks(std::span<const std::uint8_t> gif,
                                                   std::uint16_t delay, int x, int y);

 private:
  // Quantises and LZW-codes premultiplied RGBA8 pixels as a GIF in memory,
  // on an encoder, then appends its blocks as a frame at (x, y) in one
  // write, in order.
  void encodePatch(std::vector<std::uint8_t> pixels, int width, int height, int x, int y);
  void writeAll(std::span<const std::uint8_t> bytes);

  platform::FileDescriptor file_;
  std::filesystem::path path_;
  std::uint16_t delay_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool finished_ = false;
  std::optional<std::vector<std::uint8_t>> shown_;
  // Last, so that its threads end before what they use.
  OrderedWorkers<std::vector<std::uint8_t>> encoders_;
};

}  // namespace brimlet
