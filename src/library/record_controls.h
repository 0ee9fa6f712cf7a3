#pragma once

// The views the record page places around its setup fields: the sound and
// camera row, the banner of a missing permission, the status of a countdown
// or a running take, and the record buttons. Each follows the recording
// controller's fields as they change and turns clicks into its operations;
// none keeps state of its own. Main thread only.

#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QMenu;

namespace brimlet {

class RecordingController;
class RecordingDevices;
class ShortcutStore;
class WideButton;

// Where the record page's device choices go: the device store of the
// program, or in tests anything that records them.
struct DeviceChoices {
  std::function<void(bool on)> selectSystemAudio;
  std::function<void(const std::optional<std::string>& id)> selectMicrophone;
  std::function<void(const std::optional<std::string>& id)> selectCamera;

  // Through `devices`, which must outlive the choices.
  static DeviceChoices of(RecordingDevices& devices);
};

// What a pill shows: a symbol, a one-line title and whether it is on.
struct ControlLabelLook {
  QString title;
  std::string symbol;
  bool isOn = false;
  bool operator==(const ControlLabelLook&) const = default;
};

// A pill of the sound and camera row, 32 pixels high: on, the text colour
// filled with the window colour's text; off, outlined with secondary text.
// With a menu it shows a chevron and opens the menu on a click.
class ControlPill : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(QString shownText READ shownTitle)

 public:
  static constexpr int pillHeight = 32;

  explicit ControlPill(QWidget* parent = nullptr);

  void setLook(ControlLabelLook look);
  const ControlLabelLook& look() const { return look_; }
  // The title the pill always has room for (its text without a device);
  // a longer device name may be shortened.
  void setReservedTitle(const QString& title);

  // The width a pill of `title` needs in `font`.
  static int widthFor(const QString& title, bool hasMenu, const QFont& font);
  // The title as drawn at the pill's width.
  QString shownTitle() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ControlLabelLook look_;
  QString reserved_;
};

// The menu of one kind of device: its no-device row, then one row per
// device, the current one checked.
struct DeviceMenuKind {
  QString empty;         // "No microphone"
  std::string onImage;   // while a device is chosen
  std::string offImage;  // while none is
};

using DeviceList = std::vector<std::pair<std::string, std::string>>;  // id, name

// The pill's label: the chosen device's name, on; nothing chosen: the empty
// text, off; a chosen device that is no longer listed: the empty text with
// the on symbol, on.
ControlLabelLook deviceMenuLabel(const DeviceMenuKind& menuKind, const DeviceList& devices,
                                 const std::optional<std::string>& selection);
// The empty text with its first letter in upper case.
QString deviceMenuEmptyRow(const DeviceMenuKind& menuKind);
// The pill's tooltip: the chosen device's name, else the empty row's text.
QString deviceMenuHint(const DeviceMenuKind& menuKind, const DeviceList& devices,
                       const std::optional<std::string>& selection);

// "Sound and Camera": the system-audio pill and the microphone and camera
// menus, sharing the width.
class DeviceControls : public QWidget {
  Q_OBJECT

 public:
  // `controller` must outlive the view.
  DeviceControls(RecordingController& controller, DeviceChoices choices, QWidget* parent = nullptr);

  ControlPill* systemAudio() const { return systemAudio_; }
  ControlPill* microphone() const { return microphone_; }
  ControlPill* camera() const { return camera_; }
  // The rows of a device menu as built now.
  QMenu* microphoneMenu() const { return microphoneMenu_; }
  QMenu* cameraMenu() const { return cameraMenu_; }

  // The least width of the row: each pill with room for its text without a
  // device, in the desktop's font.
  static int reservedWidth();

 private:
  void refresh();
  void fillMenu(QMenu* menu, const DeviceMenuKind& menuKind, const DeviceList& devices,
                const std::optional<std::string>& selection,
                const std::function<void(const std::optional<std::string>&)>& select);

  RecordingController& controller_;
  DeviceChoices choices_;
  ControlPill* systemAudio_;
  ControlPill* microphone_;
  ControlPill* camera_;
  QMenu* microphoneMenu_;
  QMenu* cameraMenu_;
};

// The picker the source is chosen in, as the record page names it: ours,
// or on Wayland the desktop's.
QString sourcePickerName();

// The banner's text: system audio on without Screen Recording (here: the
// display server cannot be read) first, then missing Input Monitoring;
// none when nothing is missing.
std::optional<QString> permissionProblem(bool recordsSystemAudio, bool hasScreenRecording,
                                         bool hasInputMonitoring);

// A warning row on a faint orange: the symbol, the text and "Fix…".
class PermissionBanner : public QWidget {
  Q_OBJECT

 public:
  PermissionBanner(std::function<void()> fix, QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const;
  QPushButton* fixButton() const { return fixButton_; }

  // As tall as the wrapped text needs at the banner's width (the record
  // page's column when not yet laid out).
  bool hasHeightForWidth() const override { return false; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* symbol_;
  QLabel* text_;
  QPushButton* fixButton_;
};

// A small turning arc of work under way.
class Spinner : public QWidget {
  Q_OBJECT

 public:
  explicit Spinner(int side, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer turn_;
  int angle_ = 0;
};

// The status of a countdown or a take, shown in every state but idle: the
// source, "STARTING IN" with the time left, "RECORDING" with the time
// recorded, "PAUSED" with the fixed time recorded, or a spinner while a take
// starts or stops; then the recording's name.
class RecordingStatus : public QWidget {
  Q_OBJECT

 public:
  // `controller` must outlive the view.
  explicit RecordingStatus(RecordingController& controller, QWidget* parent = nullptr);

  QString sourceText() const;
  QString captionText() const;
  QString timeText() const;
  QString nameText() const;
  bool showsSpinner() const;

 private:
  void refresh();

  RecordingController& controller_;
  QLabel* source_;
  QWidget* captionRow_;
  QLabel* captionSymbol_;
  QLabel* caption_;
  QLabel* time_;
  Spinner* spinner_;
  QWidget* spinnerSlot_;
  QLabel* name_;
  QTimer tick_;
};

// The record buttons by state: "Choose a Source…", "Record", "Cancel", or
// "Stop" with "Pause" or "Resume"; an empty 40-pixel space while a take
// starts or stops. The record shortcut sits on the first button.
class RecordArea : public QWidget {
  Q_OBJECT

 public:
  // Both must outlive the view.
  RecordArea(RecordingController& controller, ShortcutStore& shortcuts, QWidget* parent = nullptr);

  // The first button; hidden while a take starts or stops.
  WideButton* primary() const { return primary_; }
  // "Pause" or "Resume"; shown only while recording.
  WideButton* secondary() const { return secondary_; }
  // The line under "Choose a Source…".
  QLabel* note() const { return note_; }

 private:
  void refresh();
  void primaryClicked();

  RecordingController& controller_;
  ShortcutStore& shortcuts_;
  WideButton* primary_;
  WideButton* secondary_;
  QLabel* note_;
  QWidget* blank_;
};

}  // namespace brimlet
