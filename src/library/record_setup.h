#pragma once

// The setup views of the record page: the folder the take is saved to, the
// source to record (a plain field, or a card with the live preview), and
// the next recording's name. Each reads the recording controller and its
// settings as they change and calls the controller for every change. Main
// thread only.

#include <QLabel>
#include <QWidget>
#include <optional>
#include <string>

#include "model/look_preset.h"
#include "model/output_format.h"

class QLineEdit;

namespace brimlet {

class AppSettings;
class LookPresetStore;
class PlainHandButton;
class RecordingController;
class Spinner;

// The folder line's text: "a folder you choose at the first recording"
// while a folder is asked for each session and none is chosen yet, else the
// destination folder (or the recordings folder) with the home as "~".
QString folderLineText(const AppSettings& settings);

// "Saves to" and the folder; a click shows the folder in the file manager.
class FolderLine : public QWidget {
  Q_OBJECT

 public:
  // `controller` must outlive the view.
  explicit FolderLine(RecordingController& controller, QWidget* parent = nullptr);

  QString folderText() const { return folderText_; }
  PlainHandButton* folderButton() const { return button_; }
  // The folder a click shows.
  std::filesystem::path revealedFolder() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();

  RecordingController& controller_;
  PlainHandButton* button_;
  QString folderText_;
  // The width of the symbol and "Saves to" before the folder.
  int prefix_ = 0;
};

// The symbol of the picked source: "rectangle.dashed" with none,
// "macwindow" for a window, "display" for a display.
std::string sourceSymbol(const RecordingController& controller);

// "Source" as a field: the source's symbol and title and "Change…" (or "No
// window or display chosen" and "Choose…"); a click opens the picker.
class SourceField : public QWidget {
  Q_OBJECT

 public:
  explicit SourceField(RecordingController& controller, QWidget* parent = nullptr);

  QString titleText() const { return title_->text(); }
  QString actionText() const { return action_->text(); }
  PlainHandButton* button() const { return button_; }

 private:
  void refresh();

  RecordingController& controller_;
  PlainHandButton* button_;
  QLabel* symbol_;
  QLabel* title_;
  QLabel* action_;
};

// The card's second line: the format's name, the look ("standard look" or
// "look “<name>”"), and that zooms show after recording.
QString lookSummary(const std::optional<LookPreset>& preset, OutputFormat defaultFormat);
// What the card's preview depends on, joined by "|": source title, camera,
// format, the default look's id and look (not its name), whether idle and
// whether the picker is open.
std::string livePreviewKey(const RecordingController& controller, const LookPresetStore& looks);

// "Source" with the live picture of what will be recorded in the default
// look, its title, the look summary and "Change…". While shown it keeps the
// controller's live preview running for the current source and look (and
// stopped while a take runs or the picker shows); it stops it when it goes.
class LivePreviewCard : public QWidget {
  Q_OBJECT

 public:
  static constexpr int rowHeight = 140;

  LivePreviewCard(RecordingController& controller, LookPresetStore& looks,
                  QWidget* parent = nullptr);
  ~LivePreviewCard() override;

  QString titleText() const { return title_->text(); }
  QString summaryText() const { return summary_->text(); }
  // The preview box's size now.
  QSize boxSize() const;
  // The key of the last preview update.
  const std::string& previewKey() const { return key_; }

 protected:
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  class PreviewBox;
  void refresh();
  // Runs the preview update once the key changed.
  void keyMayHaveChanged();
  void updatePreview();

  RecordingController& controller_;
  LookPresetStore& looks_;
  PreviewBox* box_;
  QLabel* title_;
  QLabel* summary_;
  std::string key_;
  bool updateQueued_ = false;
};

// "Name": the next recording's name with ".brimlet" after it; every edit
// goes to the controller, which may answer with the automatic name.
class NameField : public QWidget {
  Q_OBJECT

 public:
  static constexpr int boxHeight = 36;

  explicit NameField(RecordingController& controller, QWidget* parent = nullptr);

  QLineEdit* edit() const { return edit_; }

 private:
  void refresh();

  RecordingController& controller_;
  QLineEdit* edit_;
};

}  // namespace brimlet
