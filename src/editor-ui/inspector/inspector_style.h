#pragma once

// Fonts and metrics the inspector's sections share. Sizes are device-independent pixels; the
// fonts follow the desktop's font, scaled for their roles.

#include <QFont>
#include <functional>

class QCheckBox;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace brimlet {

// The width of a section's content column as described, grown with the desktop's font. The
// inspector widens it further where a row's text needs more (EditorInspector).
int inspectorContentWidth();
inline constexpr int describedContentWidth = 268;

// The body text of controls and notes.
QFont calloutFont();
// Small notes and captions.
QFont captionFont();
// Section titles: bold, a little larger than the callout text.
QFont sectionTitleFont();

// Draws the widget's text in the secondary text colour of its palette.
void useSecondaryText(QWidget* widget);

// Gives a label of a row's leading column its described width, grown with the desktop's font,
// or the width its text needs where that is more.
void fitLabelWidth(QLabel* label, int described);

// A wrapped note in `font` and the secondary text colour, as wide as a section's content.
QLabel* makeNote(const QString& text, const QFont& font, QWidget* parent);

// Disables `widget` while `off` and dims it as a whole, so that its controls read as off
// whatever the palette's disabled colours are; they keep showing their values.
void showOff(QWidget* widget, bool off);

// A column layout for a section's content: no margins, `spacing` between items, left-aligned.
QVBoxLayout* makeColumn(QWidget* widget, int spacing);

// A heading inside a section ("Clicks", "Selected block"): the caption font, semibold, in the
// secondary text colour.
QLabel* makeHeading(const QString& title, QWidget* parent);

// The column of a section that a switch at its top turns on ("Show cursor"), with the column of
// the controls below the switch. The switch shows what the model holds: a press only calls
// `pressed`, and the section's refresh shows the model's answer.
struct SwitchedColumn {
  QCheckBox* toggle = nullptr;
  QWidget* controls = nullptr;
  QVBoxLayout* controlsColumn = nullptr;
};
SwitchedColumn makeSwitchedColumn(QWidget* section, const QString& title,
                                  std::function<void(bool)> pressed);

}  // namespace brimlet
