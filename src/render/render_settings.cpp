#include "render/render_settings.h"

#include <algorithm>

#include "model/recording_edit.h"

namespace brimlet {

RenderSettings RenderSettings::forFormat(OutputFormat format, bool highQualityScaling) {
  RenderSettings settings;
  settings.highQualityScaling = highQualityScaling;
  switch (format) {
    case OutputFormat::wide:
    case OutputFormat::appStoreMac:
      settings.outputWidth = 1920;
      settings.outputHeight = 1080;
      break;
    case OutputFormat::tall:
      settings.outputWidth = 1080;
      settings.outputHeight = 1920;
      break;
    case OutputFormat::square:
      settings.outputWidth = 1080;
      settings.outputHeight = 1080;
      break;
    case OutputFormat::gif:
      settings.outputWidth = 800;
      settings.outputHeight = 450;
      settings.frameRate = 20;
      break;
    case OutputFormat::appStoreIPhonePortrait:
      settings.outputWidth = 886;
      settings.outputHeight = 1920;
      break;
    case OutputFormat::appStoreIPhoneLandscape:
      settings.outputWidth = 1920;
      settings.outputHeight = 886;
      break;
    case OutputFormat::appStoreIPadPortrait:
      settings.outputWidth = 1200;
      settings.outputHeight = 1600;
      break;
    case OutputFormat::appStoreIPadLandscape:
      settings.outputWidth = 1600;
      settings.outputHeight = 1200;
      break;
  }
  if (static_cast<double>(settings.outputWidth) / static_cast<double>(settings.outputHeight) <
      1.5) {
    settings.fillsHeight = true;
    settings.zoomScale = 1.5;
  }
  if (isAppStoreFormat(format)) {
    settings.frameRate = 30;
    settings.bitRate = 11'000'000;
    settings.profileLevel = kProfileLevelHigh40;
    settings.audioBitRate = 256'000;
    settings.alwaysHasAudioTrack = true;
  }
  return settings;
}

void RenderSettings::applyFrameStyle(const FrameStyle& frame,
                                     std::optional<std::filesystem::path> folder) {
  fill = frame.fill;
  imageFolder = std::move(folder);
  if (frame.fill.kind() == FrameStyle::Fill::Kind::none) {
    padding = 0;
    cornerRadius = 0;
    shadowOpacity = 0;
  } else {
    padding = std::clamp(frame.padding, 0.0, 0.2);
    cornerRadius = std::clamp(frame.cornerRadius, 0.0, 40.0);
    shadowOpacity = std::clamp(frame.shadow, 0.0, 1.0);
  }
}

RenderSettings RenderSettings::forEdit(const RecordingEdit& edit, bool highQualityScaling,
                                       std::optional<std::filesystem::path> imageFolder) {
  RenderSettings settings = forFormat(edit.format.value_or(OutputFormat::wide), highQualityScaling);
  settings.applyFrameStyle(edit.frame.value_or(FrameStyle()), std::move(imageFolder));
  settings.cursorScale = std::clamp(edit.cursor ? edit.cursor->scale : 1.8, 0.8, 3.0);
  if (edit.cursor) {
    settings.hidesCursor = edit.cursor->hidden;
    settings.cursorStyle = *edit.cursor;
  }
  settings.motionBlur = std::clamp(edit.motionBlur.value_or(0), 0.0, 1.0);
  if (edit.zoomAmount) settings.zoomScale = std::clamp(*edit.zoomAmount, 1.25, 3.0);
  return settings;
}

}  // namespace brimlet
