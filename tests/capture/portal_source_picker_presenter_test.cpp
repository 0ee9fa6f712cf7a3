#include "capture/portal_source_picker_presenter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "capture/source_picker.h"
#include "platform/screen/screen_capture.h"

namespace brimlet {
namespace {

using platform::ContentFilter;
using platform::wayland::PickedCast;

PickedCast cast(ContentFilter::Style style, std::uint32_t node) {
  PickedCast picked;
  picked.filter.style = style;
  if (style == ContentFilter::Style::window) {
    picked.filter.windowID = node;
    picked.content.windows.push_back({node, std::nullopt, std::nullopt, QRect(0, 0, 640, 480)});
  } else {
    picked.filter.displayID = node;
    picked.content.displays.push_back({node, std::nullopt, QRect(0, 0, 1280, 720)});
  }
  return picked;
}

// The portal names neither source, so the picks are shown by their kind; a
// cancel closes quietly; a failure of the portal is the picker's error.
TEST(PortalSourcePickerPresenter, ShowsUnnamedPicksByTheirKindAndPassesOnCancelsAndFailures) {
  struct Case {
    PortalSourcePickerPresenter::Pick pick;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {[] { return std::optional(cast(ContentFilter::Style::display, 41)); },
       {"pick Display 41", "close"}},
      {[] { return std::optional(cast(ContentFilter::Style::window, 42)); },
       {"pick Window 42", "close"}},
      {[] { return std::optional<PickedCast>(); }, {"close"}},
      {[]() -> std::optional<PickedCast> {
         throw platform::CaptureError(platform::CaptureError::Case::serverUnavailable,
                                      platform::CaptureError::Step::other, "no portal");
       },
       {"error no portal", "close"}},
  };
  for (const Case& c : cases) {
    SourcePicker picker(std::make_unique<PortalSourcePickerPresenter>(c.pick));
    std::vector<std::string> calls;
    bool closed = false;
    picker.onPick = [&](const PickedSource& source) {
      const std::uint32_t id = source.filter.style == ContentFilter::Style::window
                                   ? source.filter.windowID
                                   : source.filter.displayID;
      calls.push_back("pick " + source.title + " " + std::to_string(id));
    };
    picker.onError = [&](const std::string& error) { calls.push_back("error " + error); };
    picker.onClose = [&] {
      calls.push_back("close");
      closed = true;
    };
    picker.present();
    QElapsedTimer waited;
    waited.start();
    while (!closed && waited.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(calls, c.expected);
  }
}

}  // namespace
}  // namespace brimlet
