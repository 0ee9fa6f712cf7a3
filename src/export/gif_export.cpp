#include <optional>
#include <system_error>

#include "export/export_frame_source.h"
#include "export/export_pipeline.h"
#include "export/export_target.h"
#include "export/exporter.h"
#include "export/gif_writer.h"
#include "media/export_error.h"
#include "media/media_error.h"

namespace brimlet {

void Exporter::writeGIF(ExportFrameSource& frames, const std::filesystem::path& output,
                        const Progress& progress) {
  const RenderSettings& settings = frames.settings();
  std::optional<ExportTarget> target;
  std::optional<GIFWriter> gif;
  try {
    target.emplace(output);
    gif.emplace(target->temporary(), static_cast<int>(settings.outputWidth),
                static_cast<int>(settings.outputHeight),
                1.0 / static_cast<double>(settings.frameRate));
  } catch (const std::system_error&) {
    throw ExportError::cannotStart("the file cannot be written");
  }

  // A failure from here on leaves no file: the target removes the
  // temporary file when it goes away uncommitted.
  const std::int64_t count = frames.count();
  runExportPipeline<ExportPictures, engine::Image>(
      count, ExportPipelineShape::forThisMachine(),
      [&](std::int64_t i, std::stop_token) { return frames.pictures(i); },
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
        try {
          gif->addFrame(frame.qimage());
        } catch (const std::exception&) {
          throw ExportError::failed("the GIF could not be written");
        }
        if (i % 5 == 0 && progress) progress(static_cast<double>(i) / static_cast<double>(count));
      });
  try {
    gif->finish();
    gif.reset();
    target->commit();
  } catch (const std::system_error&) {
    throw ExportError::failed("the GIF could not be written");
  }
  if (progress) progress(1);
}

}  // namespace brimlet
