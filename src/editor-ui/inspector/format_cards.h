#pragma once

#include <QAbstractButton>
#include <QSizeF>
#include <QWidget>
#include <vector>

#include "model/output_format.h"

namespace brimlet {

class PreviewModel;

// The proportion swatch of a format: 26 on its longer side, the other side in the proportion of
// the format's output size (26 × 14.625 for 16:9).
QSizeF formatSwatchSize(OutputFormat format);
// The caption under a format's swatch: "16:9", ..., "Mac", "iPhone", "iPhone ↔", "iPad",
// "iPad ↔".
QString formatShortLabel(OutputFormat format);

// One format card: the format's proportion swatch over its short label, ringed in the accent
// colour while it is the format in effect. Its hover hint is the format's display name.
class FormatCard : public QAbstractButton {
  Q_OBJECT

 public:
  FormatCard(OutputFormat format, QWidget* parent = nullptr);

  OutputFormat format() const { return format_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  OutputFormat format_;
  bool selected_ = false;
};

// The Format section's content: a card for each of the nine output formats, the four video
// formats in one row and the App Store previews below their caption. Choosing a card is one
// undo step; 16:9 is stored as no format at all.
class FormatCards : public QWidget {
  Q_OBJECT

 public:
  explicit FormatCards(PreviewModel& model, QWidget* parent = nullptr);

  const std::vector<FormatCard*>& cards() const { return cards_; }
  FormatCard* card(OutputFormat format) const;

 private:
  void refresh();
  void choose(OutputFormat format);

  PreviewModel& model_;
  std::vector<FormatCard*> cards_;
};

}  // namespace brimlet
