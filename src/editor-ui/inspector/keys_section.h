#pragma once

#include <QStringList>
#include <QWidget>

#include "model/keystroke_style.h"

class QCheckBox;
class QComboBox;

namespace brimlet {

class ColorWell;
class FrameSlider;
class LaneBlockActions;
class PositionPicker;
class PreviewModel;
class ShortcutStore;

// The font families the font menu offers: `available` in its order, without the hidden
// families whose names begin with ".".
QStringList fontFamiliesFrom(const QStringList& available);
// The installed families so filtered, read once per process. Needs a QGuiApplication.
const QStringList& fontFamilies();

// The Keystrokes section's content for a take with key presses: the overlay's switch, its look
// (font, size, colours, background, position, spacing, duration) and the keys lane's block
// buttons. Every look change starts from the edit's keystroke style in effect and goes through
// the model: a menu or a cell at once, a slider when let go, a colour 0.4 s after the last
// change. While the overlay is off everything below the switch shows its values disabled.
class KeysSection : public QWidget {
  Q_OBJECT

 public:
  KeysSection(PreviewModel& model, ShortcutStore& shortcuts, QWidget* parent = nullptr);

  // Whether the edit has a keystroke style that is not hidden.
  bool showsKeys() const;
  void setShowsKeys(bool shown);
  // The style's font, or the empty text for the system font.
  QString fontSelection() const;
  // One undo step; the empty text removes the font.
  void setFont(const QString& name);
  void setPosition(KeystrokeStyle::Position position);
  // Live changes of a slider's drag, as stored (sizes and spacing in whole numbers, the
  // duration in tenths of a second); finishSlider ends the drag as one undo step.
  void changeFontSize(double value);
  void changeBackgroundOpacity(double value);
  void changeSpacing(double value);
  void changeDuration(double value);
  void finishSlider();

  QCheckBox* showSwitch() const { return show_; }
  QComboBox* fontMenu() const { return font_; }
  FrameSlider* size() const { return size_; }
  ColorWell* textWell() const { return textWell_; }
  ColorWell* backgroundWell() const { return backgroundWell_; }
  FrameSlider* backgroundOpacity() const { return opacity_; }
  PositionPicker* positions() const { return positions_; }
  FrameSlider* spacing() const { return spacing_; }
  FrameSlider* duration() const { return duration_; }
  LaneBlockActions* blockActions() const { return actions_; }
  // Everything below the switch.
  QWidget* controls() const { return controls_; }

 private:
  void refresh();
  void showFont(const QString& name);
  // One step of a live change of the style in effect.
  void changeStyle(const std::function<void(KeystrokeStyle&)>& change);
  FrameSlider* makeSlider(const QString& title, double minimum, double maximum,
                          QString (*label)(double), void (KeysSection::*change)(double),
                          const QString& hint);
  ColorWell* makeWell(const QString& title, const QString& hint,
                      void (*apply)(KeystrokeStyle&, const RGBColor&));

  PreviewModel& model_;
  QCheckBox* show_;
  QWidget* controls_;
  QComboBox* font_;
  // The index of the entry that shows a stored font that is not installed; -1 without one.
  int missingFont_ = -1;
  FrameSlider* size_;
  ColorWell* textWell_;
  ColorWell* backgroundWell_;
  FrameSlider* opacity_;
  PositionPicker* positions_;
  FrameSlider* spacing_;
  FrameSlider* duration_;
  LaneBlockActions* actions_;
};

}  // namespace brimlet
