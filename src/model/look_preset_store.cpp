#include "model/look_preset_store.h"

#include <QString>
#include <algorithm>

#include "model/file_names.h"
#include "model/uuid_text.h"
#include "platform/defaults.h"
#include "platform/paths.h"
#include "platform/regular_file.h"

namespace brimlet {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLookPresets = "lookPresets";
constexpr std::string_view kDefaultLookPreset = "defaultLookPreset";
constexpr std::string_view kDefaultFrame = "defaultFrame";
constexpr std::string_view kDefaultFormat = "defaultFormat";

const std::string* imageFile(const FrameStyle& frame) {
  if (const auto* image = std::get_if<FrameStyle::Fill::ImageFill>(&frame.fill.value)) {
    return &image->file;
  }
  return nullptr;
}

[[noreturn]] void failCopy(std::string_view fileName, const std::string& reason) {
  throw ImageCopyError("The image \"" + std::string(fileName) +
                       "\" could not be copied: " + reason + ".");
}

}  // namespace

std::string cleanPresetName(std::string_view text) {
  // QString::trimmed takes every Unicode white space and line break.
  const QString trimmed =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
  if (trimmed.isEmpty()) return "Untitled Look";
  return trimmed.toStdString();
}

LookPresetStore::LookPresetStore(platform::UserDefaults& defaults, std::optional<fs::path> folder,
                                 QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      folder_(folder ? std::move(*folder) : platform::presetsFolder()) {
  if (const std::optional<std::string> stored = defaults_.data(kLookPresets)) {
    try {
      presets_ = decodeJson<std::vector<LookPreset>>(*stored);
    } catch (const JsonDecodingError&) {
      presets_.clear();
    }
  }
  if (const std::optional<std::string> text = defaults_.string(kDefaultLookPreset)) {
    defaultID_ = parseUuid(*text);
  }
  if (!defaultPreset()) defaultID_.reset();
  migrateDefaultFrame();
}

LookPresetStore& LookPresetStore::shared() {
  // Never destroyed: it may be used until the very end of the process.
  static LookPresetStore* store = new LookPresetStore(platform::standardUserDefaults());
  return *store;
}

void LookPresetStore::setPresets(std::vector<LookPreset> presets) {
  if (presets == presets_) return;
  presets_ = std::move(presets);
  emit presetsChanged();
}

void LookPresetStore::setDefaultID(std::optional<QUuid> id) {
  if (id == defaultID_) return;
  defaultID_ = id;
  emit defaultIDChanged();
}

std::optional<LookPreset> LookPresetStore::defaultPreset() const {
  if (!defaultID_) return std::nullopt;
  const auto found = std::find_if(presets_.begin(), presets_.end(), [&](const LookPreset& preset) {
    return preset.id == *defaultID_;
  });
  if (found == presets_.end()) return std::nullopt;
  return *found;
}

void LookPresetStore::save() {
  try {
    defaults_.set(kLookPresets,
                  platform::DefaultsData{writeJson(toJsonValue(presets_), JsonStyle::compact)});
  } catch (const JsonEncodingError&) {
    // The former list stays stored.
  }
  if (defaultID_) {
    defaults_.set(kDefaultLookPreset, formatUuid(*defaultID_));
  } else {
    defaults_.remove(kDefaultLookPreset);
  }
}

LookPreset LookPresetStore::addPreset(std::string_view name, const RecordingEdit& edit,
                                      const fs::path& recordingFolder) {
  LookPreset preset(cleanPresetName(name), edit);
  if (const std::string* file = imageFile(preset.frame)) {
    preset.frame.fill =
        FrameStyle::Fill::image(copyImage(*file, recordingFolder, folder_, "preset"));
  }
  std::vector<LookPreset> presets = presets_;
  presets.push_back(preset);
  setPresets(std::move(presets));
  save();
  return preset;
}

void LookPresetStore::updatePreset(const QUuid& id, const RecordingEdit& edit,
                                   const fs::path& recordingFolder) {
  const auto found = std::find_if(presets_.begin(), presets_.end(),
                                  [&](const LookPreset& preset) { return preset.id == id; });
  if (found == presets_.end()) return;
  const LookPreset old = *found;
  LookPreset updated(old.name, edit);
  updated.id = old.id;
  if (const std::string* file = imageFile(updated.frame)) {
    updated.frame.fill =
        FrameStyle::Fill::image(copyImage(*file, recordingFolder, folder_, "preset"));
  }
  removeImage(old);
  std::vector<LookPreset> presets = presets_;
  presets[static_cast<std::size_t>(found - presets_.begin())] = std::move(updated);
  setPresets(std::move(presets));
  save();
}

void LookPresetStore::renamePreset(const QUuid& id, std::string_view name) {
  std::vector<LookPreset> presets = presets_;
  const auto found = std::find_if(presets.begin(), presets.end(),
                                  [&](const LookPreset& preset) { return preset.id == id; });
  if (found == presets.end()) return;
  found->name = cleanPresetName(name);
  setPresets(std::move(presets));
  save();
}

void LookPresetStore::deletePreset(const QUuid& id) {
  const auto found = std::find_if(presets_.begin(), presets_.end(),
                                  [&](const LookPreset& preset) { return preset.id == id; });
  if (found == presets_.end()) return;
  removeImage(*found);
  std::vector<LookPreset> presets = presets_;
  presets.erase(presets.begin() + (found - presets_.begin()));
  setPresets(std::move(presets));
  if (defaultID_ == id) setDefaultID(std::nullopt);
  save();
}

RecordingEdit LookPresetStore::applyPreset(const LookPreset& preset, const RecordingEdit& edit,
                                           const fs::path& recordingFolder) const {
  return applyPreset(preset, edit, folder_, recordingFolder);
}

RecordingEdit LookPresetStore::applyPreset(const LookPreset& preset, const RecordingEdit& edit,
                                           const fs::path& presetsFolder,
                                           const fs::path& recordingFolder) {
  FrameStyle frame = preset.frame;
  if (const std::string* file = imageFile(frame)) {
    frame.fill =
        FrameStyle::Fill::image(copyImage(*file, presetsFolder, recordingFolder, "background"));
  }
  RecordingEdit out = edit;
  out.format = preset.format == OutputFormat::wide ? std::nullopt
                                                   : std::optional<OutputFormat>(preset.format);
  out.frame = frame == FrameStyle() ? std::nullopt : std::optional<FrameStyle>(frame);
  out.setCursorStyle(preset.cursor);
  out.setWebcamStyle(preset.webcam);
  if (preset.keys) out.keys = preset.keys;
  if (preset.motionBlur) {
    out.motionBlur = *preset.motionBlur > 0 ? preset.motionBlur : std::nullopt;
  }
  return out;
}

std::string LookPresetStore::copyImage(std::string_view fileName, const fs::path& fromFolder,
                                       const fs::path& toFolder, std::string_view prefix) {
  const std::optional<fs::path> source = fileInsideFolder(fromFolder, fileName);
  if (!source) failCopy(fileName, "it is not a file of its folder");
  std::error_code error;
  constexpr std::uint64_t largest = platform::RecordingFileLimits::backgroundImageFile;
  const std::uintmax_t size = fs::file_size(*source, error);
  if (error) failCopy(fileName, error.message());
  if (size > largest) {
    failCopy(fileName, "it is larger than " +
                           std::to_string(largest / platform::RecordingFileLimits::megabyte) +
                           " MB, the largest background picture Brimlet draws");
  }
  fs::create_directories(toFolder, error);
  if (error) failCopy(fileName, error.message());
  std::string extension = fs::path(std::string(fileName)).extension().string();
  extension = extension.size() > 1 ? extension.substr(1) : "png";
  const std::string name =
      std::string(prefix) + "-" + formatUuid(QUuid::createUuid()).substr(0, 8) + "." + extension;
  // Never replaces a file that happens to have the name already.
  fs::copy_file(*source, toFolder / name, fs::copy_options::none, error);
  if (error) failCopy(fileName, error.message());
  return name;
}

void LookPresetStore::migrateDefaultFrame() {
  const std::optional<std::string> stored = defaults_.data(kDefaultFrame);
  if (!stored) return;
  defaults_.remove(kDefaultFrame);
  FrameStyle frame;
  try {
    frame = decodeJson<FrameStyle>(*stored);
  } catch (const JsonDecodingError&) {
    return;
  }
  RecordingEdit edit;
  if (frame != FrameStyle()) edit.frame = frame;
  if (const std::optional<std::string> raw = defaults_.string(kDefaultFormat)) {
    edit.format = outputFormatFromRaw(*raw);
  }
  LookPreset preset("My Look", edit);
  preset.keys.reset();
  preset.motionBlur.reset();
  std::vector<LookPreset> presets = presets_;
  presets.push_back(preset);
  setPresets(std::move(presets));
  setDefaultID(preset.id);
  save();
}

void LookPresetStore::removeImage(const LookPreset& preset) const {
  const std::string* file = imageFile(preset.frame);
  if (file == nullptr) return;
  if (const std::optional<fs::path> path = fileInsideFolder(folder_, *file)) {
    std::error_code ignored;
    fs::remove(*path, ignored);
  }
}

}  // namespace brimlet
