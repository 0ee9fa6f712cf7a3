#pragma once

// The grouped form that every settings page but About is made of: inset
// rounded sections, each a column of rows with the label (and an optional
// smaller hint line in the secondary colour) at the left and the control at
// the right, a header above a section and a footer text below it.

#include <QFrame>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace brimlet {

// One inset rounded group of rows.
class SettingsSection : public QFrame {
  Q_OBJECT

 public:
  explicit SettingsSection(QWidget* parent = nullptr);

  // A row of `label` (with `hint` as a second line when not empty) and
  // `control` at the right; the row takes ownership of `control`. Returns
  // the hint's label (null without a hint) so that a page can change it.
  QLabel* addRow(const QString& label, QWidget* control, const QString& hint = {});
  // The same with a label of the page's own as the second line (one that
  // shortens its text in its own way); the row takes ownership of it.
  QLabel* addRow(const QString& label, QWidget* control, QLabel* hint);
  // A row that is one control across the whole width (a switch with its
  // own text). Returns the row, which a page may hide.
  QWidget* addWideRow(QWidget* control);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // A new row at the end, under a separator unless it is the first;
  // returns the widget that takes the row's content.
  QWidget* addRowWidget();

  QVBoxLayout* rows_;
  int rowCount_ = 0;
};

// The form: a column of sections with their headers and footers, ending in
// flexible space.
class SettingsForm : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsForm(QWidget* parent = nullptr);

  // A new section with an optional header above it; `accessory` (owned by
  // the form from then on) sits at the right end of the header.
  SettingsSection* addSection(const QString& header = {}, QWidget* accessory = nullptr);
  // The footer text under the section last added; returns its label.
  QLabel* addFooter(const QString& text);

 private:
  QVBoxLayout* column_;
};

// The smaller, secondary-coloured text of hints and footers.
void makeSecondaryText(QLabel* label);

}  // namespace brimlet
