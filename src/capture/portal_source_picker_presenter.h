#pragma once

// The source picker of Wayland sessions: the desktop's own dialog, through
// the ScreenCast portal. Where the portal names no window, a pick is shown
// as "Display" or "Window".

#include <QObject>
#include <functional>
#include <optional>

#include "capture/source_picker_presenter.h"
#include "platform/wayland/wayland_shareable_content.h"

namespace brimlet {

class PortalSourcePickerPresenter final : public SourcePickerPresenter {
 public:
  // Asks for one source, blocking (on a worker thread); none: cancelled.
  // Throws CaptureError. The portal's unless given.
  using Pick = std::function<std::optional<platform::wayland::PickedCast>()>;

  explicit PortalSourcePickerPresenter(Pick pick = {});

  // The portal's dialog lists what the desktop lets this process share;
  // `excludedWindows` (X11 ids) have no meaning there.
  void present(const std::vector<std::uint32_t>& excludedWindows,
               std::function<void(SourcePickerOutcome)> done) override;
  // The dialog is the desktop's, which keeps it in front.
  void raise() override {}

 private:
  Pick pick_;
  QObject context_;
};

}  // namespace brimlet
