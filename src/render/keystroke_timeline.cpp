#include "render/keystroke_timeline.h"

#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "platform/keys/key_codes.h"
#include "render/key_labels.h"

namespace brimlet {
namespace {

constexpr double kRunGap = 1.2;
constexpr std::size_t kLongestShownRun = 28;
constexpr std::size_t kShownTail = 27;
constexpr double kTouching = 0.001;
constexpr double kFadeIn = 0.08;
constexpr double kFadeOutRate = 4;
constexpr std::uint64_t kShortcutMask =
    platform::kControlFlag | platform::kOptionFlag | platform::kCommandFlag;
constexpr int kDeleteKey = 51;
constexpr int kSpaceKey = 49;

// A typed run as user-perceived characters, so that Delete and the shortening
// never split one.
using Characters = std::vector<std::string>;

void appendCharacters(Characters& run, const std::string& text) {
  const QString string = QString::fromStdString(text);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
  qsizetype start = 0;
  for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
    run.push_back(string.mid(start, end - start).toStdString());
    start = end;
  }
}

std::string shown(const Characters& run) {
  std::string out;
  auto from = run.begin();
  if (run.size() > kLongestShownRun) {
    out = "\u2026";
    from = run.end() - kShownTail;
  }
  for (auto it = from; it != run.end(); ++it) out += *it;
  return out;
}

std::string upperCased(const std::string& label) {
  return QString::fromStdString(label).toUpper().toStdString();
}

std::string modifierSymbols(std::uint64_t flags) {
  std::string out;
  if (flags & platform::kControlFlag) out += "\u2303";
  if (flags & platform::kOptionFlag) out += "\u2325";
  if (flags & platform::kShiftFlag) out += "\u21E7";
  if (flags & platform::kCommandFlag) out += "\u2318";
  return out;
}

}  // namespace

KeystrokeTimeline::KeystrokeTimeline(const std::vector<InputEvent>& events, double duration,
                                     double offset) {
  std::optional<Characters> run;
  std::optional<std::string> lastShortcut;
  int repeatCount = 0;

  for (const InputEvent& event : events) {
    if (event.kind != InputEvent::Kind::keyDown || !event.keyCode) continue;
    const double t = event.t - offset;
    if (t < 0) continue;
    const auto code = static_cast<int>(std::clamp<std::int64_t>(*event.keyCode, -1, 1 << 16));
    const std::uint64_t flags = event.flags.value_or(0);
    const bool shift = (flags & platform::kShiftFlag) != 0;
    const bool runContinues = run && !items.empty() && t - items.back().steps.back().t <= kRunGap;

    enum class Press { runInput, newRun, shortcut } press;
    std::string input;
    if (flags & kShortcutMask) {
      press = Press::shortcut;
    } else if (code == kDeleteKey || code == kSpaceKey) {
      press = runContinues ? Press::runInput : Press::shortcut;
      if (code == kSpaceKey) input = " ";
    } else if (key_labels::isSpecialKey(code)) {
      press = Press::shortcut;
    } else if (const std::optional<std::string> label = keyLabel(code, shift)) {
      press = runContinues ? Press::runInput : Press::newRun;
      input = *label;
    } else {
      continue;
    }

    switch (press) {
      case Press::runInput:
        if (code == kDeleteKey) {
          if (!run->empty()) run->pop_back();
        } else {
          appendCharacters(*run, input);
        }
        items.back().steps.push_back({t, shown(*run)});
        lastShortcut.reset();
        repeatCount = 0;
        break;
      case Press::newRun:
        run.emplace();
        appendCharacters(*run, input);
        items.push_back({{{t, shown(*run)}}, 0});
        lastShortcut.reset();
        repeatCount = 0;
        break;
      case Press::shortcut: {
        std::optional<std::string> name = key_labels::specialLabel(code);
        if (!name) {
          if (const std::optional<std::string> plain = keyLabel(code, false)) {
            name = upperCased(*plain);
          }
        }
        if (!name) continue;
        const std::string text = modifierSymbols(flags) + *name;
        run.reset();
        if (lastShortcut == text && !items.empty() && t - items.back().steps.back().t <= kRunGap) {
          ++repeatCount;
          items.back().steps.push_back({t, text + " \u00D7" + std::to_string(repeatCount)});
        } else {
          items.push_back({{{t, text}}, 0});
          lastShortcut = text;
          repeatCount = 1;
        }
        break;
      }
    }
  }

  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i].end = items[i].steps.back().t + duration;
    if (i + 1 < items.size()) items[i].end = std::min(items[i].end, items[i + 1].start());
  }
}

std::optional<KeystrokeTimeline::Shown> KeystrokeTimeline::text(double t) const {
  // Starts never decrease, so the last item starting at or before t is found
  // by bisection.
  const auto after =
      std::upper_bound(items.begin(), items.end(), t,
                       [](double time, const Item& item) { return time < item.start(); });
  if (after == items.begin()) return std::nullopt;
  const auto index = static_cast<std::size_t>(after - items.begin()) - 1;
  const Item& item = items[index];
  if (t >= item.end) return std::nullopt;

  const double fadeIn = index > 0 && items[index - 1].end >= item.start() - kTouching
                            ? 1
                            : (t - item.start()) / kFadeIn;
  const double fadeOut =
      index + 1 < items.size() && items[index + 1].start() <= item.end + kTouching
          ? 1
          : (item.end - t) * kFadeOutRate;

  const auto nextStep = std::upper_bound(item.steps.begin() + 1, item.steps.end(), t,
                                         [](double time, const Step& s) { return time < s.t; });
  const Step& step = *(nextStep - 1);

  double opacity = 1;
  if (fadeIn < 1) {
    opacity = std::max(0.0, std::min(fadeIn, fadeOut));
  } else if (fadeOut < 1) {
    opacity = std::max(0.0, fadeOut);
  }
  return Shown{step.text, opacity};
}

std::vector<double> KeystrokeTimeline::stepTimes() const {
  std::vector<double> out;
  for (const Item& item : items) {
    for (const Step& step : item.steps) out.push_back(step.t);
  }
  return out;
}

std::optional<std::string> KeystrokeTimeline::keyLabel(int keyCode, bool shift) {
  return key_labels::keyLabel(keyCode, shift);
}

std::optional<std::string> KeystrokeTimeline::translateKey(int keyCode, bool shift,
                                                           const platform::KeyboardLayout& layout) {
  return key_labels::translateKey(keyCode, shift, layout);
}

void KeystrokeTimeline::reloadKeyLabels() { key_labels::reloadKeyLabels(); }

void KeystrokeTimeline::watchKeyboardLayout() { key_labels::watchKeyboardLayout(); }

}  // namespace brimlet
