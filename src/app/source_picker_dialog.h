#pragma once

// The window in which the user picks the display or window to record: the
// displays first, then the windows of other applications, each with a small
// picture of it kept live. It opens with the first display selected and the
// keyboard in the list: the arrow keys move, Return or a double click
// picks, Escape cancels.

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "base/async_task.h"
#include "capture/source_picker_presenter.h"

class QListWidget;
class QListWidgetItem;

namespace brimlet {

class SourcePickerDialog : public QDialog {
  Q_OBJECT

 public:
  SourcePickerDialog(platform::ShareableContent content, QWidget* parent = nullptr);
  ~SourcePickerDialog() override;

  // The filter of the selected item; none when nothing is selected.
  std::optional<platform::ContentFilter> selectedFilter() const;
  const platform::ShareableContent& content() const { return content_; }
  QListWidget* list() const { return list_; }

 private:
  Task<void> refreshThumbnails();

  platform::ShareableContent content_;
  QListWidget* list_ = nullptr;
  QTimer refresh_;
  bool refreshing_ = false;
};

// Presents the picker as a SourcePickerDialog of the application's own.
class DialogSourcePickerPresenter final : public SourcePickerPresenter {
 public:
  // `listContent` lists what may be picked (the desktop's when empty); it
  // runs on a worker thread, and the dialog shows once it answered.
  using Lister = std::function<std::optional<platform::ShareableContent>(
      const std::vector<std::uint32_t>& excludedWindows)>;

  explicit DialogSourcePickerPresenter(Lister listContent = {});
  ~DialogSourcePickerPresenter() override;

  void present(const std::vector<std::uint32_t>& excludedWindows,
               std::function<void(SourcePickerOutcome)> done) override;
  void raise() override;

  SourcePickerDialog* dialog() const { return dialog_; }

 private:
  Task<void> show(std::vector<std::uint32_t> excludedWindows,
                  std::function<void(SourcePickerOutcome)> done);

  Lister listContent_;
  QPointer<SourcePickerDialog> dialog_;
  // The sequence that lists and shows ends with the presenter.
  std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
};

}  // namespace brimlet
