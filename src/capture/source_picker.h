#pragma once

// Lets the user choose what to record, one display or one window, and turns
// the choice into a PickedSource. Every way out of the picker (a choice, a
// cancel, a failure) ends in exactly one onClose, after onPick or onError;
// a choice that names nothing usable ends in onClose alone. Main thread only.

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "capture/picked_source.h"
#include "capture/source_picker_presenter.h"

namespace brimlet {

class SourcePicker : public QObject {
  Q_OBJECT

 public:
  explicit SourcePicker(std::unique_ptr<SourcePickerPresenter> presenter,
                        QObject* parent = nullptr);
  ~SourcePicker() override;

  std::function<void(const PickedSource&)> onPick;
  // With the reason, for "The source picker could not open: " and it.
  std::function<void(const std::string&)> onError;
  std::function<void()> onClose;

  // Shows the picker, without the application's own windows; while it is
  // shown, brings it to the front instead.
  void present();
  bool isPresenting() const { return presenting_; }

  // The source of a choice: a window's title is its application's name and
  // its title joined by ": " (either left out when absent or empty); a
  // display's is the desktop's name for it, or "Display". None when the
  // filter names nothing, or a window the listing does not hold.
  static std::optional<PickedSource> makePickedSource(const platform::ContentFilter& filter,
                                                      const platform::ShareableContent& content);

 private:
  void finish(SourcePickerOutcome outcome);

  std::unique_ptr<SourcePickerPresenter> presenter_;
  bool presenting_ = false;
};

}  // namespace brimlet
