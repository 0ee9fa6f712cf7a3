#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

#include "library/record_controls.h"
#include "model/recent_recording.h"
#include "ui/settings_page.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace brimlet {

class DeviceControls;
class FolderLine;
class LivePreviewCard;
class LookPresetStore;
class NameField;
class PermissionBanner;
class RecentListView;
class RecordArea;
class RecordingController;
class RecordingItemActions;
class RecordingStatus;
class ShortcutStore;
class SourceField;

// The first page of the main window, where the next take is set up and
// started: the source (as a field or a live preview card), the name and the
// sound and camera row while a source is picked, the banner of a missing
// permission, the record buttons, the last error, the take recorded last,
// and the folder it is saved to. During a countdown and a take the status
// takes the place of the setup. The page keeps no state: it follows the
// controller and calls it. Main thread only.
class RecordPage : public QWidget {
  Q_OBJECT

 public:
  using OpenSettings = std::function<void(std::optional<SettingsPage> page)>;
  using EditAction = std::function<void(const std::filesystem::path& recordingFolder)>;

  // What the page works on besides the controller; the references must
  // outlive the page.
  struct Stores {
    LookPresetStore& looks;
    ShortcutStore& shortcuts;
    DeviceChoices devices;
  };

  RecordPage(RecordingController& controller, OpenSettings openSettings, EditAction edit,
             Stores stores, QWidget* parent = nullptr);
  ~RecordPage() override;

  // The recents entry of the take recorded last, found by its standardised
  // folder; none without one or once the library no longer lists it.
  static std::optional<RecentRecording> lastRecording(const RecordingController& controller);

  // The parts as shown now; null while absent.
  RecordingStatus* status() const { return status_; }
  SourceField* sourceField() const { return sourceField_; }
  LivePreviewCard* previewCard() const { return previewCard_; }
  NameField* nameField() const { return nameField_; }
  DeviceControls* deviceControls() const { return devices_; }
  PermissionBanner* banner() const { return banner_; }
  RecordArea* recordArea() const { return recordArea_; }
  QLabel* errorLine() const { return error_; }
  RecentListView* lastRecordingRow() const { return lastRow_; }
  QWidget* lastRecordingField() const { return lastField_; }
  FolderLine* folderLine() const { return folderLine_; }
  RecordingItemActions& itemActions() const { return *actions_; }

  // What the page needs to show its column without scrolling, with room kept for the banner
  // and the last recording while they are hidden, so that neither makes it scroll later.
  QSize minimumSizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Builds the state-dependent part of the column anew.
  void rebuildSetup();
  void refreshBanner();
  void refreshError();
  void refreshLastRecording();

  RecordingController& controller_;
  OpenSettings openSettings_;
  EditAction edit_;
  Stores stores_;
  RecordingItemActions* actions_;
  QScrollArea* scroll_ = nullptr;
  QWidget* middle_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QWidget* setup_ = nullptr;
  RecordingStatus* status_ = nullptr;
  SourceField* sourceField_ = nullptr;
  LivePreviewCard* previewCard_ = nullptr;
  NameField* nameField_ = nullptr;
  DeviceControls* devices_ = nullptr;
  PermissionBanner* banner_ = nullptr;
  RecordArea* recordArea_ = nullptr;
  QLabel* error_ = nullptr;
  QWidget* lastField_ = nullptr;
  RecentListView* lastRow_ = nullptr;
  FolderLine* folderLine_ = nullptr;
};

}  // namespace brimlet
