#include "capture/portal_source_picker_presenter.h"

#include "base/async_task.h"
#include "capture/recording_finishing.h"
#include "platform/screen/screen_capture.h"

namespace brimlet {

PortalSourcePickerPresenter::PortalSourcePickerPresenter(Pick pick) : pick_(std::move(pick)) {
  if (!pick_) pick_ = [] { return platform::wayland::pickCastSource(); };
}

void PortalSourcePickerPresenter::present(const std::vector<std::uint32_t>&,
                                          std::function<void(SourcePickerOutcome)> done) {
  auto run = [](QObject* context, Pick pick,
                std::function<void(SourcePickerOutcome)> finished) -> Task<void> {
    SourcePickerOutcome outcome;
    try {
      auto picking = inBackground(context, [pick] { return pick(); });
      std::optional<platform::wayland::PickedCast> picked = co_await picking;
      if (picked) {
        outcome.kind = SourcePickerOutcome::Kind::picked;
        outcome.filter = picked->filter;
        outcome.content = std::move(picked->content);
        outcome.fallbackTitle =
            picked->filter.style == platform::ContentFilter::Style::window ? "Window" : "Display";
      }
    } catch (const std::exception&) {
      outcome.kind = SourcePickerOutcome::Kind::failed;
      outcome.error = describe(std::current_exception());
    }
    finished(std::move(outcome));
  };
  run(&context_, pick_, std::move(done));
}

}  // namespace brimlet
