#include "export/exporter.h"

#include <QBuffer>
#include <QImageWriter>
#include <memory>

#include "export/export_audio.h"
#include "export/export_error.h"
#include "export/output_frames.h"
#include "export/still_frames.h"
#include "media/media_error.h"
#include "model/export_file_kind.h"
#include "platform/atomic_file.h"
#include "render/render_plan.h"

namespace brimlet {

namespace {

std::shared_ptr<const RenderPlan> makePlan(const RecordingBundle& bundle,
                                           const std::optional<RecordingEdit>& edit) {
  return std::make_shared<const RenderPlan>(RenderPlan::make(bundle, true, edit));
}

// An opaque output frame as PNG bytes: 8-bit RGBA in sRGB.
std::string pngBytes(const engine::Image& frame) {
  const QImage straight = frame.qimage().convertToFormat(QImage::Format_RGBA8888);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (straight.isNull() || !writer.write(straight)) {
    throw ExportError::failed("could not render a frame");
  }
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

void Exporter::exportFile(const RecordingBundle& bundle, const std::filesystem::path& output,
                          const Progress& progress, const std::optional<RecordingEdit>& edit,
                          std::stop_token stop) {
  try {
    const std::shared_ptr<const RenderPlan> plan = makePlan(bundle, edit);
    OutputFrames frames(plan, bundle);  // cancels reading when it goes, whatever the outcome
    if (exportFileKind(plan->edit()) == ExportFileKind::gif) {
      writeGIF(frames, output, progress, stop);
      return;
    }
    const std::unique_ptr<ExportAudio> audio = ExportAudio::make(*plan, bundle);
    writeMP4(frames, audio.get(), output, progress, stop);
  } catch (const MediaError& error) {
    // A file of the take that cannot be read fails the export, in the
    // export's words: "Export failed: microphone.caf: No such file or
    // directory".
    throw ExportError::failed(error.what());
  }
}

std::vector<std::filesystem::path> Exporter::exportFrames(const RecordingBundle& bundle,
                                                          const std::vector<double>& times,
                                                          const std::filesystem::path& folder) {
  const RenderPlan plan = RenderPlan::make(bundle, true);
  std::unique_ptr<VideoFrames> screen = VideoFrames::open(bundle.screenVideoFile(), true, 0);
  if (!screen) throw ExportError::noVideoTrack();
  std::unique_ptr<VideoFrames> webcam;
  if (plan.meta().webcam && plan.bubble()) {
    webcam = VideoFrames::open(bundle.webcamVideoFile(), false, plan.meta().webcam->offset);
  }
  struct CancelOnExit {
    VideoFrames* screen;
    VideoFrames* webcam;
    ~CancelOnExit() {
      screen->cancelReading();
      if (webcam != nullptr) webcam->cancelReading();
    }
  } cancelOnExit{screen.get(), webcam.get()};

  std::filesystem::create_directories(folder);
  std::vector<std::filesystem::path> written;
  for (double t : stillFrameTimes(times, plan.meta().duration)) {
    const std::optional<QImage> picture = screen->frame(t);
    if (!picture) continue;
    std::optional<QImage> webcamPicture;
    if (webcam) webcamPicture = webcam->frame(t);
    const engine::Image frame =
        plan.render(engine::Image::fromQImage(*picture),
                    webcamPicture ? engine::Image::fromQImage(*webcamPicture) : engine::Image(), t);
    const std::filesystem::path file = folder / stillFrameName(t);
    platform::writeFileAtomically(file, pngBytes(frame));
    written.push_back(file);
  }
  return written;
}

}  // namespace brimlet
