#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "model/cursor_style.h"
#include "model/frame_style.h"
#include "model/output_format.h"

namespace brimlet {

struct RecordingEdit;

// H.264 profile and level names of a render; the MP4 writer maps them onto
// its encoder's profile and level settings.
inline constexpr const char* kProfileLevelHighAuto = "H264_High_AutoLevel";
inline constexpr const char* kProfileLevelHigh40 = "H264_High_4_0";

// Every number of one render that is not the recording itself: output size
// and rate, encoder settings, and the look values of the edit limited to their
// ranges. A plain value, shared by copy.
struct RenderSettings {
  std::int64_t outputWidth = 1920;
  std::int64_t outputHeight = 1080;
  std::int64_t frameRate = 60;
  std::int64_t bitRate = 16'000'000;
  std::int64_t audioBitRate = 192'000;
  std::string profileLevel = kProfileLevelHighAuto;
  bool alwaysHasAudioTrack = false;
  // The screen image is sized by the canvas height alone.
  bool fillsHeight = false;
  FrameStyle::Fill fill;
  // Where an image fill's file is looked up.
  std::optional<std::filesystem::path> imageFolder;
  // A fraction of min(16 × height ÷ 9, width).
  double padding = 0.07;
  // Sizes in pixels of a canvas whose shorter side is 1080.
  double cornerRadius = 14;
  double shadowRadius = 28;
  double shadowOpacity = 0.45;
  double shadowOffset = 12;
  bool hidesCursor = false;
  CursorStyle cursorStyle;
  double webcamMargin = 36;
  double cursorScale = 1.8;
  double cursorPressedScale = 0.82;
  // Zoom of blocks without their own amount.
  double zoomScale = 2.0;
  double motionBlur = 0;
  bool highQualityScaling = true;

  bool operator==(const RenderSettings&) const = default;

  static RenderSettings defaults() { return RenderSettings(); }
  static RenderSettings forFormat(OutputFormat format, bool highQualityScaling);
  static RenderSettings forEdit(const RecordingEdit& edit, bool highQualityScaling,
                                std::optional<std::filesystem::path> imageFolder);

  // Takes the fill and the limited padding, corner radius and shadow of
  // `frame`; a `none` fill has no padding, corners or shadow.
  void applyFrameStyle(const FrameStyle& frame, std::optional<std::filesystem::path> folder);
};

}  // namespace brimlet
