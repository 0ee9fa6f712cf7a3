#pragma once

#include <QDialog>
#include <QFrame>
#include <functional>

#include "model/output_format.h"
#include "render/render_settings.h"

class QLabel;

namespace brimlet {

class PreviewModel;
class WideButton;

// A small titled box of the export sheet: the title in caption size and the secondary colour
// over the value.
class Fact : public QFrame {
  Q_OBJECT

 public:
  Fact(const QString& title, const QString& value, QWidget* parent = nullptr);
  QString title() const;
  QString value() const;
  void setValue(const QString& value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* title_ = nullptr;
  QLabel* value_ = nullptr;
};

// The sheet that the editor's "Export…" opens: what will be exported (format, size and frame
// rate, length, file type with an estimated size), any warning of the format or of an edit that
// could not be saved, and Cancel and "Export…". It keeps no facts of its own: they follow the
// model while it is open. Modal to its window; the window supplies both actions, each of which
// closes the sheet first. `model` must outlive the sheet.
class ExportSheet : public QDialog {
  Q_OBJECT

 public:
  ExportSheet(const PreviewModel& model, std::function<void()> exportAction,
              std::function<void()> cancel, QWidget* parent = nullptr);

  // The render settings of the edit's format (16:9 without one), with high-quality scaling.
  static RenderSettings settingsFor(const PreviewModel& model);
  // The "File" fact: "MP4, about 28 MB" or "GIF, about 3 MB".
  static QString sizeEstimate(const RenderSettings& settings, OutputFormat format,
                              double outputDuration);
  static QString sizeEstimate(const RenderSettings& settings, const PreviewModel& model);
  // The "Length" fact: the output length, with " (trimmed)" when more than 0.05 s shorter
  // than the take.
  static QString lengthText(double duration, double outputDuration);
  // The "Size" fact: "1920 × 1080, 60 fps".
  static QString sizeText(const RenderSettings& settings);

  QLabel* titleLabel() const { return title_; }
  const std::vector<Fact*>& facts() const { return facts_; }
  // Null when the format has no warning / the edit was saved.
  QLabel* warningLabel() const;
  QLabel* editErrorLabel() const;
  WideButton* exportButton() const { return exportButton_; }
  WideButton* cancelButton() const { return cancelButton_; }

 protected:
  void reject() override;
  // Return exports, unless a button holding the focus (Cancel) takes it.
  void keyPressEvent(QKeyEvent* event) override;
  // Opens with the focus on Export….
  void showEvent(QShowEvent* event) override;

 private:
  class NoticeBox;
  void refresh();

  const PreviewModel& model_;
  std::function<void()> cancel_;
  QLabel* title_ = nullptr;
  std::vector<Fact*> facts_;
  NoticeBox* warning_ = nullptr;
  NoticeBox* editError_ = nullptr;
  WideButton* exportButton_ = nullptr;
  WideButton* cancelButton_ = nullptr;
};

}  // namespace brimlet
