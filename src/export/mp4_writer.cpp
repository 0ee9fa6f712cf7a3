#include "export/mp4_writer.h"

#include <string>
#include <system_error>

#include "export/export_audio.h"
#include "export/export_error.h"
#include "export/export_frame_source.h"
#include "export/export_pipeline.h"
#include "export/export_target.h"
#include "export/exporter.h"
#include "media/aac_audio_input.h"
#include "media/encoder_frame.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace brimlet {
namespace {

// The bytes a frame's buffers hold.
std::size_t frameBytes(const media::Frame& frame) {
  std::size_t bytes = 0;
  for (const AVBufferRef* buffer : frame->buf) {
    if (buffer != nullptr) bytes += buffer->size;
  }
  return bytes;
}

}  // namespace

std::optional<int> h264LevelFor(std::string_view profileLevel) {
  if (profileLevel == kProfileLevelHigh40) return 40;
  return std::nullopt;
}

media::VideoInputSettings mp4VideoSettings(const RenderSettings& settings) {
  media::VideoInputSettings video;
  video.codec = media::VideoCodec::h264;
  video.width = static_cast<int>(settings.outputWidth);
  video.height = static_cast<int>(settings.outputHeight);
  video.averageBitRate = settings.bitRate;
  video.h264Level = h264LevelFor(settings.profileLevel);
  video.expectedSourceFrameRate = static_cast<int>(settings.frameRate);
  video.mediaTimeScale = static_cast<std::int32_t>(settings.frameRate);
  video.bt709ColorProperties = true;
  video.expectsMediaDataInRealTime = false;
  return video;
}

void Exporter::writeMP4(ExportFrameSource& frames, ExportAudio* audio,
                        const std::filesystem::path& output, const Progress& progress,
                        std::stop_token stop) {
  const RenderSettings& settings = frames.settings();
  std::optional<ExportTarget> target;
  try {
    target.emplace(output);
  } catch (const std::system_error& error) {
    // What the writer itself would have said of the folder.
    throw ExportError::cannotStart(error.code().message());
  }
  std::unique_ptr<media::AssetWriter> writer =
      media::makeAssetWriter(target->temporary(), media::AssetFileType::mpeg4);
  media::AssetWriterVideoInput& video = writer->addVideoInput(mp4VideoSettings(settings));
  media::AssetWriterAudioInput* audioSlot = nullptr;
  if (audio != nullptr) audioSlot = &writer->addAudioInput({.bitRate = settings.audioBitRate});
  if (!writer->startWriting()) {
    throw ExportError::cannotStart(writer->errorDescription().value_or("writer"));
  }
  const auto fps = static_cast<std::int32_t>(settings.frameRate);
  writer->startSession({0, fps});

  const std::int64_t count = frames.count();
  // The conversion to the encoder's Y'CbCr runs on the compose workers too:
  // on the writing thread it would cost about half of a 60 fps frame.
  runExportPipeline<ExportPictures, media::Frame>(
      count, ExportPipelineShape::forThisMachine(),
      [&](std::int64_t i, std::stop_token) {
        // Asked to stop, no frame more is read: the frames in flight are
        // the last to be composed.
        if (stop.stop_requested()) throw ExportError::stopped();
        return frames.pictures(i);
      },
      [&](ExportPictures&& pictures) {
        return media::makeEncoderFrame(frames.compose(pictures).qimage());
      },
      [&](std::int64_t i, media::Frame&& frame) {
        if (stop.stop_requested()) throw ExportError::stopped();
        // The writer encodes inside append, so the video input is ready
        // whenever the writer is writing; the sound goes in before each
        // frame, as far as it may run ahead of the pictures.
        pumpAudio(audio, audioSlot, *writer);
        if (!video.append(*frame, {i, fps})) {
          throw ExportError::failed(writer->errorDescription().value_or("append failed"));
        }
        if (i % 15 == 0 && progress) progress(static_cast<double>(i) / static_cast<double>(count));
      },
      &ExportPictures::bytes, &frameBytes);

  video.markAsFinished();
  // The rest of the sound, in full, before the file is closed.
  while (audioSlot != nullptr && writer->status() == media::AssetWriter::Status::writing) {
    pumpAudio(audio, audioSlot, *writer);
  }
  if (!writer->finishWriting()) {
    throw ExportError::failed(writer->errorDescription().value_or(
        "status " + std::to_string(static_cast<int>(writer->status()))));
  }
  writer.reset();
  try {
    target->commit();
  } catch (const std::system_error& error) {
    throw ExportError::failed("the file cannot be written: " + error.code().message());
  }
  if (progress) progress(1);
}

}  // namespace brimlet
