#include <optional>
#include <string>
#include <system_error>

#include "export/export_error.h"
#include "export/export_frame_source.h"
#include "export/export_pipeline.h"
#include "export/export_target.h"
#include "export/exporter.h"
#include "export/gif_writer.h"
#include "media/media_error.h"

namespace brimlet {

namespace {

// The exporter's phrase with the reason of the failure behind it, so that a
// full disk says so ("the GIF could not be written: No space left on
// device").
std::string withReason(const std::string& phrase) {
  try {
    throw;
  } catch (const std::system_error& error) {
    return phrase + ": " + error.code().message();
  } catch (const GIFWriter::WriterError& error) {
    return error.text().empty() ? phrase : phrase + ": " + error.text();
  } catch (...) {
    return phrase;
  }
}

}  // namespace

void Exporter::writeGIF(ExportFrameSource& frames, const std::filesystem::path& output,
                        const Progress& progress, std::stop_token stop) {
  const RenderSettings& settings = frames.settings();
  std::optional<ExportTarget> target;
  std::optional<GIFWriter> gif;
  try {
    target.emplace(output);
    gif.emplace(target->temporary(), static_cast<int>(settings.outputWidth),
                static_cast<int>(settings.outputHeight),
                1.0 / static_cast<double>(settings.frameRate));
  } catch (const std::system_error&) {
    throw ExportError::cannotStart(withReason("the file cannot be written"));
  }

  // A failure from here on leaves no file: the target removes the
  // temporary file when it goes away uncommitted.
  const std::int64_t count = frames.count();
  runExportPipeline<ExportPictures, engine::Image>(
      count, ExportPipelineShape::forThisMachine(),
      [&](std::int64_t i, std::stop_token) {
        // Asked to stop, no frame more is read: the frames in flight are
        // the last to be composed.
        if (stop.stop_requested()) throw ExportError::stopped();
        return frames.pictures(i);
      },
      [&](ExportPictures&& pictures) {
        engine::Image frame;
        try {
          frame = frames.compose(pictures);
        } catch (const ExportError&) {
          throw;
        } catch (const MediaError&) {
          throw;
        } catch (const std::exception&) {
          throw ExportError::failed("could not render a frame");
        }
        if (frame.isNull()) throw ExportError::failed("could not render a frame");
        return frame;
      },
      [&](std::int64_t i, engine::Image&& frame) {
        if (stop.stop_requested()) throw ExportError::stopped();
        try {
          gif->addFrame(frame.qimage());
        } catch (const std::exception&) {
          throw ExportError::failed(withReason("the GIF could not be written"));
        }
        if (i % 5 == 0 && progress) progress(static_cast<double>(i) / static_cast<double>(count));
      },
      &ExportPictures::bytes,
      [](const engine::Image& frame) {
        return static_cast<std::size_t>(frame.bytesPerLine()) *
               static_cast<std::size_t>(frame.height());
      });
  try {
    gif->finish();
    gif.reset();
    target->commit();
  } catch (const std::system_error&) {
    throw ExportError::failed(withReason("the GIF could not be written"));
  }
  if (progress) progress(1);
}

}  // namespace brimlet
