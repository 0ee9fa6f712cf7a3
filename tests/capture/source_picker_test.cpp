#include <gtest/gtest.h>

#include <QCoreApplication>

#include "capture/source_picker.h"

namespace brimlet {
namespace {

using platform::ContentFilter;
using Kind = SourcePickerOutcome::Kind;

platform::ShareableContent listing() {
  platform::ShareableContent content;
  content.displays = {{7, "HDMI-1", QRect(0, 0, 1920, 1080)},
                      {8, std::nullopt, QRect(1920, 0, 800, 600)}};
  content.windows = {{101, "Plan", "Editor", QRect(10, 10, 300, 200)},
                     {102, "", "Editor", QRect(10, 10, 300, 200)},
                     {103, "Plan", std::nullopt, QRect(10, 10, 300, 200)},
                     {104, std::nullopt, std::nullopt, QRect(10, 10, 300, 200)}};
  return content;
}

ContentFilter windowFilter(std::uint32_t id) {
  return ContentFilter{ContentFilter::Style::window, 0, id, 1};
}
ContentFilter displayFilter(std::uint32_t id) {
  return ContentFilter{ContentFilter::Style::display, id, 0, 1};
}

TEST(SourcePicker, NamesTheChoiceAsItsApplicationAndTitleOrItsDisplay) {
  struct Case {
    ContentFilter filter;
    std::optional<std::string> title;  // none: no picked source
    RecordingMeta::Source source;
  };
  using SourceKind = RecordingMeta::Source::Kind;
  const std::vector<Case> cases = {
      {windowFilter(101),
       "Editor: Plan",
       {SourceKind::window, std::nullopt, 101, "Plan", "Editor"}},
      {windowFilter(102), "Editor", {SourceKind::window, std::nullopt, 102, "", "Editor"}},
      {windowFilter(103), "Plan", {SourceKind::window, std::nullopt, 103, "Plan", std::nullopt}},
      {windowFilter(104), "", {SourceKind::window, std::nullopt, 104, std::nullopt, std::nullopt}},
      {displayFilter(7),
       "HDMI-1",
       {SourceKind::display, 7, std::nullopt, std::nullopt, std::nullopt}},
      {displayFilter(8),
       "Display",
       {SourceKind::display, 8, std::nullopt, std::nullopt, std::nullopt}},
      {displayFilter(9),
       "Display",
       {SourceKind::display, 9, std::nullopt, std::nullopt, std::nullopt}},
      {windowFilter(999), std::nullopt, {}},
      {ContentFilter{}, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    const std::optional<PickedSource> picked = SourcePicker::makePickedSource(c.filter, listing());
    ASSERT_EQ(picked.has_value(), c.title.has_value()) << c.filter.windowID;
    if (!picked) continue;
    EXPECT_EQ(picked->title, *c.title);
    EXPECT_EQ(picked->source, c.source) << *c.title;
    EXPECT_EQ(picked->filter, c.filter);
  }
}

// Answers each presentation with the outcome the test sets.
class FakePresenter final : public SourcePickerPresenter {
 public:
  void present(const std::vector<std::uint32_t>&,
               std::function<void(SourcePickerOutcome)> done) override {
    ++presented;
    done_ = std::move(done);
  }
  void raise() override { ++raised; }
  void answer(SourcePickerOutcome outcome) { std::exchange(done_, nullptr)(std::move(outcome)); }

  int presented = 0;
  int raised = 0;

 private:
  std::function<void(SourcePickerOutcome)> done_;
};

TEST(SourcePicker, EveryWayOutEndsInOneCloseAfterThePickOrTheError) {
  struct Case {
    SourcePickerOutcome outcome;
    std::vector<std::string> expected;
  };
  SourcePickerOutcome picked{Kind::picked, displayFilter(7), listing(), {}};
  SourcePickerOutcome unusable{Kind::picked, windowFilter(999), listing(), {}};
  SourcePickerOutcome failed{Kind::failed, {}, {}, "no display server"};
  const std::vector<Case> cases = {
      {picked, {"pick HDMI-1", "close"}},
      {SourcePickerOutcome{}, {"close"}},
      {failed, {"error no display server", "close"}},
      {unusable, {"close"}},
  };
  for (const Case& c : cases) {
    auto presenter = std::make_unique<FakePresenter>();
    FakePresenter* fake = presenter.get();
    SourcePicker picker(std::move(presenter));
    std::vector<std::string> calls;
    picker.onPick = [&](const PickedSource& source) { calls.push_back("pick " + source.title); };
    picker.onError = [&](const std::string& error) { calls.push_back("error " + error); };
    picker.onClose = [&] { calls.push_back("close"); };

    picker.present();
    picker.present();  // shown already: brought to the front only
    EXPECT_EQ(fake->presented, 1);
    EXPECT_EQ(fake->raised, 1);
    EXPECT_TRUE(picker.isPresenting());
    fake->answer(c.outcome);
    EXPECT_TRUE(calls.empty()) << "handled in a later turn of the event loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, c.expected);
    EXPECT_FALSE(picker.isPresenting());
  }
}

}  // namespace
}  // namespace brimlet
