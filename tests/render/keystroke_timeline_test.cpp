#include "render/keystroke_timeline.h"

#include <gtest/gtest.h>

#include "platform/keys/keyboard_layout.h"
#include "render/key_labels.h"
#include "render_test_support.h"

namespace brimlet {
namespace {

using testing_support::keyDown;
using Step = KeystrokeTimeline::Step;

constexpr std::uint64_t kShift = 0x20000;
constexpr std::uint64_t kControl = 0x40000;
constexpr std::uint64_t kOption = 0x80000;
constexpr std::uint64_t kCommand = 0x100000;

// Key codes of the US layout.
constexpr int kA = 0, kB = 11, kC = 8, kE = 14, kH = 4, kL = 37, kO = 31, kZ = 6;
constexpr int kDelete = 51, kSpace = 49, kTab = 48;

std::vector<std::string> texts(const KeystrokeTimeline::Item& item) {
  std::vector<std::string> out;
  for (const Step& step : item.steps) out.push_back(step.text);
  return out;
}

// Each test starts and ends with an empty label cache: labels come from the
// US fallback unless a test loads a layout.
class KeystrokeTimelineTest : public ::testing::Test {
 protected:
  void SetUp() override { key_labels::clearKeyLabels(); }
  void TearDown() override { key_labels::clearKeyLabels(); }
};

TEST_F(KeystrokeTimelineTest, TypedRunGrowsAndAPauseStartsANewOne) {
  const KeystrokeTimeline timeline({keyDown(1.0, kH), keyDown(1.5, kE), keyDown(2.6, kL),
                                    keyDown(3.0, kL), keyDown(3.2, kO), keyDown(4.5, kA)},
                                   1.5, 0);
  ASSERT_EQ(timeline.items.size(), 2u);
  EXPECT_EQ(texts(timeline.items[0]),
            (std::vector<std::string>{"h", "he", "hel", "hell", "hello"}));
  // 4.5 comes 1.3 s after the last step: a new run, which cuts the first
  // item's display short.
  EXPECT_EQ(timeline.items[0].end, 4.5);
  EXPECT_EQ(texts(timeline.items[1]), (std::vector<std::string>{"a"}));
  EXPECT_EQ(timeline.items[1].end, 6.0);
  EXPECT_EQ(timeline.stepTimes(), (std::vector<double>{1.0, 1.5, 2.6, 3.0, 3.2, 4.5}));
}

TEST_F(KeystrokeTimelineTest, DeleteAndSpaceInsideAndOutsideARun) {
  const KeystrokeTimeline timeline(
      {keyDown(0.0, kDelete), keyDown(2.0, kA), keyDown(2.1, kSpace), keyDown(2.2, kB),
       keyDown(2.3, kDelete), keyDown(2.4, kDelete), keyDown(2.5, kDelete), keyDown(2.6, kDelete),
       keyDown(4.0, kDelete), keyDown(6.0, kSpace)},
      1, 0);
  ASSERT_EQ(timeline.items.size(), 4u);
  EXPECT_EQ(texts(timeline.items[0]), (std::vector<std::string>{"\u232B"}));
  EXPECT_EQ(texts(timeline.items[1]),
            (std::vector<std::string>{"a", "a ", "a b", "a ", "a", "", ""}));
  EXPECT_EQ(texts(timeline.items[2]), (std::vector<std::string>{"\u232B"}));
  EXPECT_EQ(texts(timeline.items[3]), (std::vector<std::string>{"\u2423"}));
}

TEST_F(KeystrokeTimelineTest, RepeatedShortcutsCountUp) {
  const KeystrokeTimeline timeline(
      {keyDown(1.0, kZ, kCommand), keyDown(1.8, kZ, kCommand), keyDown(2.9, kZ, kCommand),
       keyDown(5.0, kZ, kCommand), keyDown(5.5, kC, kCommand), keyDown(5.6, kZ, kCommand)},
      1.5, 0);
  ASSERT_EQ(timeline.items.size(), 4u);
  EXPECT_EQ(texts(timeline.items[0]),
            (std::vector<std::string>{"\u2318Z", "\u2318Z \u00D72", "\u2318Z \u00D73"}));
  EXPECT_EQ(texts(timeline.items[1]), (std::vector<std::string>{"\u2318Z"}));
  EXPECT_EQ(texts(timeline.items[2]), (std::vector<std::string>{"\u2318C"}));
  // Another shortcut in between starts the count again.
  EXPECT_EQ(texts(timeline.items[3]), (std::vector<std::string>{"\u2318Z"}));
}

TEST_F(KeystrokeTimelineTest, ShortcutTexts) {
  struct Case {
    const char* name;
    int code;
    std::uint64_t flags;
    const char* text;
  };
  const Case cases[] = {
      {"command letter is upper-cased", kC, kCommand, "\u2318C"},
      {"shift and command", kC, kShift | kCommand, "\u21E7\u2318C"},
      {"all four in order", kC, kCommand | kShift | kOption | kControl,
       "\u2303\u2325\u21E7\u2318C"},
      {"control with a digit", 18, kControl, "\u23031"},
      {"shift with a special key", kTab, kShift, "\u21E7\u21E5"},
      {"a function key alone", 122, 0, "F1"},
      {"F20", 90, 0, "F20"},
      {"return", 36, 0, "\u21A9"},
      {"option with an arrow", 123, kOption, "\u2325\u2190"},
      {"caps lock is no modifier here", 122, 0x10000, "F1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KeystrokeTimeline timeline({keyDown(1, c.code, c.flags)}, 1, 0);
    ASSERT_EQ(timeline.items.size(), 1u);
    EXPECT_EQ(texts(timeline.items[0]), (std::vector<std::string>{c.text}));
  }
}

TEST_F(KeystrokeTimelineTest, ShiftedLettersTypeAndShortcutsCloseTheRun) {
  const KeystrokeTimeline timeline(
      {keyDown(1.0, kA, kShift), keyDown(1.2, kB), keyDown(1.4, kC, kCommand), keyDown(1.6, kA)}, 1,
      0);
  ASSERT_EQ(timeline.items.size(), 3u);
  EXPECT_EQ(texts(timeline.items[0]), (std::vector<std::string>{"A", "Ab"}));
  EXPECT_EQ(texts(timeline.items[2]), (std::vector<std::string>{"a"}));
}

TEST_F(KeystrokeTimelineTest, KeysWithoutAnyLabelAreDropped) {
  // Code 10 has no fallback label and is no special key: neither the typed
  // nor the command press shows anything, and the run goes on.
  const KeystrokeTimeline timeline({keyDown(1.0, kA), keyDown(1.3, 10), keyDown(1.6, 10, kCommand),
                                    keyDown(2.0, kB), keyDown(2.2, 300)},
                                   1, 0);
  ASSERT_EQ(timeline.items.size(), 1u);
  EXPECT_EQ(texts(timeline.items[0]), (std::vector<std::string>{"a", "ab"}));
}

TEST_F(KeystrokeTimelineTest, LongRunsShowTheirEnd) {
  std::vector<InputEvent> events;
  // "abababab…": 30 presses.
  for (int i = 0; i < 30; ++i) events.push_back(keyDown(1 + i * 0.1, i % 2 == 0 ? kA : kB));
  const KeystrokeTimeline timeline(events, 1, 0);
  ASSERT_EQ(timeline.items.size(), 1u);
  const auto& steps = timeline.items[0].steps;
  ASSERT_EQ(steps.size(), 30u);
  const std::string typed = "ababababababababababababababab";  // 30 characters
  EXPECT_EQ(steps[27].text, typed.substr(0, 28));
  EXPECT_EQ(steps[28].text, "\u2026" + typed.substr(2, 27));  // … and the last 27
  EXPECT_EQ(steps[29].text, "\u2026" + typed.substr(3, 27));
}

TEST_F(KeystrokeTimelineTest, OffsetShiftsAndDropsEarlyPresses) {
  InputEvent keyUp = keyDown(3.5, kB);
  keyUp.kind = InputEvent::Kind::keyUp;
  InputEvent noCode = keyDown(3.6, kB);
  noCode.keyCode.reset();
  const KeystrokeTimeline timeline({keyDown(1.5, kA), keyDown(3.0, kC), keyUp, noCode}, 1, 2);
  ASSERT_EQ(timeline.items.size(), 1u);
  EXPECT_EQ(timeline.items[0].steps, (std::vector<Step>{{1.0, "c"}}));
}

TEST_F(KeystrokeTimelineTest, TextsFadeInAndOut) {
  // Item 1: 1.0 to 2.0; item 2 starts at 5.0 and item 3 touches it at 5.5.
  const KeystrokeTimeline timeline(
      {keyDown(1.0, kA), keyDown(1.5, kB), keyDown(5.0, kC, kCommand), keyDown(5.5, kZ, kCommand)},
      0.5, 0);
  ASSERT_EQ(timeline.items.size(), 3u);
  EXPECT_EQ(timeline.items[0].end, 2.0);
  EXPECT_EQ(timeline.items[1].end, 5.5);
  struct Case {
    double t;
    std::optional<KeystrokeTimeline::Shown> shown;
  };
  const Case cases[] = {
      {0.5, std::nullopt},
      {1.0, KeystrokeTimeline::Shown{"a", 0}},
      {1.04, KeystrokeTimeline::Shown{"a", 0.5}},
      {1.3, KeystrokeTimeline::Shown{"a", 1}},
      {1.5, KeystrokeTimeline::Shown{"ab", 1}},
      {1.875, KeystrokeTimeline::Shown{"ab", 0.5}},
      {2.0, std::nullopt},
      {5.04, KeystrokeTimeline::Shown{"\u2318C", 0.5}},
      {5.4, KeystrokeTimeline::Shown{"\u2318C", 1}},  // no fade out: the next item touches
      {5.5, KeystrokeTimeline::Shown{"\u2318Z", 1}},  // no fade in: the previous item touches
      {5.875, KeystrokeTimeline::Shown{"\u2318Z", 0.5}},
      {6.0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const auto shown = timeline.text(c.t);
    ASSERT_EQ(shown.has_value(), c.shown.has_value());
    if (!shown) continue;
    EXPECT_EQ(shown->text, c.shown->text);
    EXPECT_NEAR(shown->opacity, c.shown->opacity, 1e-9);
  }
  EXPECT_FALSE(KeystrokeTimeline().text(1).has_value());
}

TEST_F(KeystrokeTimelineTest, FixedTablesAndFallbackLabels) {
  int special = 0;
  int fallback = 0;
  for (int code = 0; code < 128; ++code) {
    special += key_labels::isSpecialKey(code) ? 1 : 0;
    fallback += key_labels::fallbackLabels(code) ? 1 : 0;
    EXPECT_FALSE(key_labels::isSpecialKey(code) && key_labels::fallbackLabels(code)) << code;
  }
  EXPECT_EQ(special, 37);
  EXPECT_EQ(fallback, 63);
  EXPECT_EQ(key_labels::specialLabel(105), "F13");
  EXPECT_EQ(key_labels::specialLabel(71), "\u2327");
  EXPECT_EQ(KeystrokeTimeline::keyLabel(kA, false), "a");
  EXPECT_EQ(KeystrokeTimeline::keyLabel(39, true), "\"");
  EXPECT_EQ(KeystrokeTimeline::keyLabel(42, true), "|");
  EXPECT_EQ(KeystrokeTimeline::keyLabel(82, true), "0");
  EXPECT_EQ(KeystrokeTimeline::keyLabel(89, false), "7");
  EXPECT_EQ(KeystrokeTimeline::keyLabel(10, false), std::nullopt);
  EXPECT_EQ(KeystrokeTimeline::keyLabel(36, false), std::nullopt);  // special keys: not here
}

TEST_F(KeystrokeTimelineTest, GermanLayoutAgainstTheUsFallback) {
  const auto german = platform::KeyboardLayout::fromNames("de");
  ASSERT_NE(german, nullptr);
  struct Case {
    int code;
    const char* us;  // plain, from the fallback
    const char* de;  // plain, shifted, from the layout
    const char* deShifted;
  };
  const Case cases[] = {
      {16, "y", "z", "Z"},           {6, "z", "y", "Y"},
      {41, ";", "\u00F6", "\u00D6"}, {27, "-", "\u00DF", "?"},
      {50, "`", "^", "\u00B0"},      {24, "=", "\u00B4", "`"},
      {19, "2", "2", "\""},          {kA, "a", "a", "A"},
      {83, "1", "1", "1"},  // keypad: Shift gives no text, so the plain label
  };
  for (const Case& c : cases) EXPECT_EQ(KeystrokeTimeline::keyLabel(c.code, false), c.us);

  key_labels::reloadKeyLabels(*german);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(KeystrokeTimeline::keyLabel(c.code, false), c.de);
    EXPECT_EQ(KeystrokeTimeline::keyLabel(c.code, true), c.deShifted);
  }
  // Keys the layout cannot name still come from the fallback.
  EXPECT_EQ(KeystrokeTimeline::translateKey(36, false, *german), std::nullopt);  // "\r"
  EXPECT_EQ(KeystrokeTimeline::keyLabel(36, false), std::nullopt);

  const KeystrokeTimeline timeline({keyDown(1.0, 16), keyDown(1.1, 41, kShift),
                                    keyDown(1.2, 16, kCommand), keyDown(1.3, 41, kCommand)},
                                   1, 0);
  ASSERT_EQ(timeline.items.size(), 3u);
  EXPECT_EQ(texts(timeline.items[0]), (std::vector<std::string>{"z", "z\u00D6"}));
  EXPECT_EQ(texts(timeline.items[1]), (std::vector<std::string>{"\u2318Z"}));
  EXPECT_EQ(texts(timeline.items[2]), (std::vector<std::string>{"\u2318\u00D6"}));
}

}  // namespace
}  // namespace brimlet
