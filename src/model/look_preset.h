#pragma once

#include <QUuid>
#include <optional>
#include <string>

#include "model/cursor_style.h"
#include "model/frame_style.h"
#include "model/json_coding.h"
#include "model/keystroke_style.h"
#include "model/output_format.h"
#include "model/recording_edit.h"
#include "model/webcam_style.h"

namespace brimlet {

// How a take is dressed, saved under a name: output format, background frame,
// cursor, webcam bubble and, when set, keystroke overlay and motion blur.
struct LookPreset {
  // Never changes, also not when the preset is updated.
  QUuid id;
  std::string name;
  OutputFormat format = OutputFormat::wide;
  // An image fill names a file in the presets folder.
  FrameStyle frame;
  CursorStyle cursor;
  WebcamStyle webcam;
  // Absent: the preset leaves a take's keystroke style alone.
  std::optional<KeystrokeStyle> keys;
  // 0 ... 1. Absent: the preset leaves a take's motion blur alone.
  std::optional<double> motionBlur;

  LookPreset() = default;
  // A new preset with a new id and the look of `edit`, the edit's absent
  // looks taken as the defaults; `name` is used as given. The motion blur is
  // always set: the edit's, limited to 0 ... 1, absent counting as 0.
  LookPreset(std::string name, const RecordingEdit& edit);

  bool operator==(const LookPreset&) const = default;

  // Whether the take already wears this look. Two image fills match whatever
  // their files are called, since each take holds its own copy.
  bool matchesEdit(const RecordingEdit& edit) const;

  // Every key but "keys" and "motionBlur" is required; the styles read
  // missing keys as their defaults.
  static LookPreset fromJson(const Decoder& decoder);
  JsonValue toJson() const;
};

}  // namespace brimlet
