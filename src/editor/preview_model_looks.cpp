// Look changes: the background image, live colour changes, the webcam look of the take or of
// one block, and looks kept as presets.

#include <QString>
#include <algorithm>
#include <cctype>
#include <system_error>

#include "editor/look_recolor.h"
#include "editor/preview_model.h"
#include "model/file_names.h"
#include "model/look_preset_store.h"
#include "model/time_map.h"
#include "model/uuid_text.h"
#include "model/webcam_look.h"
#include "platform/defaults.h"

namespace brimlet {

namespace fs = std::filesystem;

namespace {

constexpr char kImageFolderKey[] = "backgroundImageFolder";

}  // namespace

std::string backgroundImageFileName(const fs::path& chosen, const QUuid& id) {
  std::string extension = chosen.extension().string();
  extension = extension.size() > 1 ? extension.substr(1) : "png";
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return "background-" + formatUuid(id).substr(0, 8) + "." + extension;
}

LookPresetStore& PreviewModel::presetStore() {
  if (services_.presets == nullptr) services_.presets = &LookPresetStore::shared();
  return *services_.presets;
}

KeystrokeStyle PreviewModel::keystrokeStyle() const {
  return edit_.keys.value_or(KeystrokeStyle());
}

double PreviewModel::outputDuration() const {
  const TimeMap map(edit_.speedSpans, duration_);
  const TrimRange range = trimRange();
  return map.outputLength(range.start, range.end);
}

void PreviewModel::chooseBackgroundImage() {
  if (!services_.chooseImage) return;
  std::optional<fs::path> folder;
  if (const std::optional<std::string> stored = services_.defaults->string(kImageFolderKey)) {
    folder = fs::path(*stored);
  }
  const std::optional<fs::path> chosen = services_.chooseImage(
      QStringLiteral("Choose a background image. Brimlet keeps a copy inside the recording."),
      folder);
  if (!chosen) return;
  // Remembered before the copy, so that a failed copy still opens there next time.
  services_.defaults->set(kImageFolderKey, chosen->parent_path().string());
  const std::string name = backgroundImageFileName(*chosen, QUuid::createUuid());
  std::error_code error;
  // Never replaces a file that happens to have the name already.
  fs::copy_file(*chosen, bundle_.folder / name, fs::copy_options::none, error);
  if (error) {
    setEditError("The image could not be copied into the recording: " + error.message());
    return;
  }
  RecordingEdit edit = edit_;
  FrameStyle frame = edit.frame.value_or(FrameStyle());
  frame.fill = FrameStyle::Fill::image(name);
  edit.frame = frame;
  commit(edit);
}

std::optional<fs::path> PreviewModel::backgroundImageFile() const {
  const FrameStyle frame = edit_.frame.value_or(FrameStyle());
  const auto* image = std::get_if<FrameStyle::Fill::ImageFill>(&frame.fill.value);
  if (image == nullptr) return std::nullopt;
  // The name comes from edit.json: only a file of the recording folder is shown.
  return fileInsideFolder(bundle_.folder, image->file);
}

void PreviewModel::changeFrameColor(const FrameColorRule& rule, double red, double green,
                                    double blue) {
  changeLiveWith([&](RecordingEdit& edit) { recolorFrame(edit, rule, RGBColor(red, green, blue)); },
                 InteractionKind::color);
  startColorCommit();
}

void PreviewModel::changeCursorColor(const CursorColorRule& rule, double red, double green,
                                     double blue) {
  changeLiveWith(
      [&](RecordingEdit& edit) { recolorCursor(edit, rule, RGBColor(red, green, blue)); },
      InteractionKind::color);
  startColorCommit();
}

void PreviewModel::changeKeysColor(const KeysColorRule& rule, double red, double green,
                                   double blue) {
  changeLiveWith([&](RecordingEdit& edit) { recolorKeys(edit, rule, RGBColor(red, green, blue)); },
                 InteractionKind::color);
  startColorCommit();
}

std::optional<WebcamSpan> PreviewModel::selectedWebcamSpan() const {
  if (!selectedSpanID_) return std::nullopt;
  for (const WebcamSpan& span : webcamSpans()) {
    if (span.id == *selectedSpanID_) return span;
  }
  return std::nullopt;
}

WebcamStyle PreviewModel::selectedWebcamStyle() const {
  const WebcamStyle shared = edit_.webcam.value_or(WebcamStyle());
  const std::optional<WebcamSpan> span = selectedWebcamSpan();
  return span ? resolvedWebcamStyle(*span, shared) : shared;
}

void PreviewModel::changeWebcamLook(bool done, const std::function<void(WebcamStyle&)>& change) {
  if (!selectedSpanID_) {
    changeLive([&](RecordingEdit& edit) {
      WebcamStyle look = edit.webcam.value_or(WebcamStyle());
      change(look);
      edit.setWebcamStyle(look);
    });
  } else {
    const QUuid id = *selectedSpanID_;
    changeWebcamSpansLive([&](std::vector<WebcamSpan>& spans) {
      const RecordingEdit base = editBeforeInteraction_.value_or(edit_);
      changeSelectedWebcamSpanLook(spans, id, base.webcam.value_or(WebcamStyle()), change);
    });
  }
  if (done) endInteraction();
}

void PreviewModel::setWebcamShape(bool done, WebcamStyle::Shape shape) {
  changeWebcamLook(done, [shape](WebcamStyle& look) { look.shape = shape; });
}

void PreviewModel::setWebcamCorner(bool done, WebcamStyle::Corner corner) {
  changeWebcamLook(done, [corner](WebcamStyle& look) { look.corner = corner; });
}

void PreviewModel::setWebcamSize(bool done, double size) {
  changeWebcamLook(done, [size](WebcamStyle& look) { look.size = size; });
}

void PreviewModel::setWebcamCornerRadius(bool done, double cornerRadius) {
  changeWebcamLook(done, [cornerRadius](WebcamStyle& look) { look.cornerRadius = cornerRadius; });
}

void PreviewModel::applyPreset(const LookPreset& preset) {
  RecordingEdit edit;
  try {
    edit = presetStore().applyPreset(preset, edit_, bundle_.folder);
  } catch (const std::exception& error) {
    setEditError("The preset could not be applied: " + std::string(error.what()));
    return;
  }
  commit(edit);
}

void PreviewModel::updatePreset(const QUuid& presetID) {
  try {
    presetStore().updatePreset(presetID, edit_, bundle_.folder);
  } catch (const std::exception& error) {
    setEditError("The preset could not be updated: " + std::string(error.what()));
  }
}

void PreviewModel::saveLookAsPreset(const std::string& name) {
  try {
    presetStore().addPreset(name, edit_, bundle_.folder);
  } catch (const std::exception& error) {
    setEditError("The preset could not be saved: " + std::string(error.what()));
  }
}

}  // namespace brimlet
