#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/input_event.h"

namespace brimlet {

namespace platform {
class KeyboardLayout;
}

// The texts of the keystroke overlay: runs of typed text that grow as the user
// types, and key combinations such as ⌘C with a repeat count, each shown for a
// while and faded in and out. Times are seconds on the source timeline. An
// immutable value, readable from any thread.
class KeystrokeTimeline {
 public:
  struct Step {
    double t = 0;
    std::string text;  // UTF-8
    bool operator==(const Step&) const = default;
  };
  // Shown from its first step up to, not including, `end`; each further step
  // replaces the text from its time on. `steps` is never empty.
  struct Item {
    std::vector<Step> steps;
    double end = 0;
    double start() const { return steps.front().t; }
    bool operator==(const Item&) const = default;
  };
  struct Shown {
    std::string text;
    double opacity = 0;  // 0 to 1
    bool operator==(const Shown&) const = default;
  };

  KeystrokeTimeline() = default;
  // `events` in time order; key-downs before `offset` seconds are left out and
  // later ones are moved earlier by it. Each item shows `duration` seconds
  // after its last step at most.
  KeystrokeTimeline(const std::vector<InputEvent>& events, double duration, double offset);

  std::optional<Shown> text(double t) const;
  std::vector<double> stepTimes() const;

  // Labels of the keyboard layout; see render/key_labels.h.
  static std::optional<std::string> keyLabel(int keyCode, bool shift);
  static std::optional<std::string> translateKey(int keyCode, bool shift,
                                                 const platform::KeyboardLayout& layout);
  static void reloadKeyLabels();
  static void watchKeyboardLayout();

  std::vector<Item> items;

  bool operator==(const KeystrokeTimeline&) const = default;
};

}  // namespace brimlet
