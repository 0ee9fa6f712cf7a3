#pragma once

#include <QObject>
#include <QUuid>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/look_preset.h"
#include "model/recording_edit.h"

namespace brimlet {

namespace platform {
class UserDefaults;
}

// A background image could not be copied between the presets folder and a
// recording folder. what() is the message for the user.
class ImageCopyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The user's look presets and which one is the default, kept in user
// defaults ("lookPresets", "defaultLookPreset"), with copies of their
// background images in a presets folder of their own. Main thread only.
//
// Assigning `presets` or `defaultID` notifies only on a change and does not
// save; the operations below save themselves.
class LookPresetStore : public QObject {
  Q_OBJECT

 public:
  // Loads the stored presets and default, then turns a former default frame
  // into a preset once. `folder` defaults to platform::presetsFolder().
  // `defaults` must outlive the store.
  explicit LookPresetStore(platform::UserDefaults& defaults,
                           std::optional<std::filesystem::path> folder = std::nullopt,
                           QObject* parent = nullptr);

  // The process-wide store over the standard user defaults, made on first use.
  static LookPresetStore& shared();

  const std::vector<LookPreset>& presets() const { return presets_; }
  void setPresets(std::vector<LookPreset> presets);
  const std::optional<QUuid>& defaultID() const { return defaultID_; }
  void setDefaultID(std::optional<QUuid> id);
  platform::UserDefaults& defaults() const { return defaults_; }
  const std::filesystem::path& folder() const { return folder_; }

  std::optional<LookPreset> defaultPreset() const;

  // Writes both keys. When the list cannot be encoded its stored form stays
  // as it was; the default is still written (or removed when there is none).
  void save();

  // Adds and saves the look of `edit` under the cleaned `name`; an image
  // fill is copied from `recordingFolder` into the presets folder. Throws
  // ImageCopyError, adding nothing.
  LookPreset addPreset(std::string_view name, const RecordingEdit& edit,
                       const std::filesystem::path& recordingFolder);
  // Gives the preset the look of `edit`, keeping its id, name and place. The
  // new image is copied before the former one is removed, so a failed copy
  // (ImageCopyError) leaves the preset and its file as they were. An unknown
  // id does nothing.
  void updatePreset(const QUuid& id, const RecordingEdit& edit,
                    const std::filesystem::path& recordingFolder);
  // An unknown id does nothing.
  void renamePreset(const QUuid& id, std::string_view name);
  // Removes the preset and its image file; an unknown id does nothing.
  void deletePreset(const QUuid& id);

  // `edit` wearing the preset's look; the caller writes it. An image fill is
  // copied into `recordingFolder`. Throws ImageCopyError, changing nothing.
  RecordingEdit applyPreset(const LookPreset& preset, const RecordingEdit& edit,
                            const std::filesystem::path& recordingFolder) const;
  // The same for a preset whose image lives in `presetsFolder`; touches no
  // store, so any thread may call it (the copy of a large picture does not
  // hold up the main thread).
  static RecordingEdit applyPreset(const LookPreset& preset, const RecordingEdit& edit,
                                   const std::filesystem::path& presetsFolder,
                                   const std::filesystem::path& recordingFolder);

  // Copies the file `fileName` of `fromFolder` into `toFolder` (created when
  // missing) as "<prefix>-<8 hex digits>.<extension>", the extension kept as
  // it was ("png" without one); returns the new name. `fileName` is outside
  // input: anything but a bare name of a file that is not a link fails, and
  // so does a picture larger than the renderer reads
  // (RecordingFileLimits::backgroundImageFile), which would never be drawn.
  // Throws ImageCopyError.
  static std::string copyImage(std::string_view fileName, const std::filesystem::path& fromFolder,
                               const std::filesystem::path& toFolder, std::string_view prefix);

 signals:
  void presetsChanged();
  void defaultIDChanged();

 private:
  void migrateDefaultFrame();
  // Removes an image fill's file from the presets folder; failures are
  // ignored.
  void removeImage(const LookPreset& preset) const;

  platform::UserDefaults& defaults_;
  std::filesystem::path folder_;
  std::vector<LookPreset> presets_;
  std::optional<QUuid> defaultID_;
};

// `text` without white space and line breaks at either end, or "Untitled
// Look" when nothing is left.
std::string cleanPresetName(std::string_view text);

}  // namespace brimlet
