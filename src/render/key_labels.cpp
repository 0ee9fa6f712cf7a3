#include "render/key_labels.h"

#include <QCoreApplication>
#include <QPointer>
#include <map>
#include <memory>
#include <mutex>

#include "base/serial_queue.h"
#include "platform/keys/keyboard_layout.h"
#include "platform/keys/keyboard_layout_watcher.h"

namespace brimlet::key_labels {
namespace {

using LabelMap = std::map<int, std::pair<std::string, std::string>>;

const std::map<int, std::string>& specialLabels() {
  static const std::map<int, std::string> labels = [] {
    std::map<int, std::string> out = {
        {36, "\u21A9"},  {76, "\u2324"},  {48, "\u21E5"},  {49, "\u2423"},  {51, "\u232B"},
        {117, "\u2326"}, {53, "\u238B"},  {123, "\u2190"}, {124, "\u2192"}, {125, "\u2193"},
        {126, "\u2191"}, {115, "\u2196"}, {119, "\u2198"}, {116, "\u21DE"}, {121, "\u21DF"},
        {114, "Help"},   {71, "\u2327"},
    };
    const int functionKeys[] = {122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                103, 111, 105, 107, 113, 106, 64, 79,  80,  90};
    for (int i = 0; i < 20; ++i) out[functionKeys[i]] = "F" + std::to_string(i + 1);
    return out;
  }();
  return labels;
}

const LabelMap& usLabels() {
  static const LabelMap labels = [] {
    LabelMap out = {
        {0, {"a", "A"}},   {1, {"s", "S"}},  {2, {"d", "D"}},   {3, {"f", "F"}},  {4, {"h", "H"}},
        {5, {"g", "G"}},   {6, {"z", "Z"}},  {7, {"x", "X"}},   {8, {"c", "C"}},  {9, {"v", "V"}},
        {11, {"b", "B"}},  {12, {"q", "Q"}}, {13, {"w", "W"}},  {14, {"e", "E"}}, {15, {"r", "R"}},
        {16, {"y", "Y"}},  {17, {"t", "T"}}, {18, {"1", "!"}},  {19, {"2", "@"}}, {20, {"3", "#"}},
        {21, {"4", "$"}},  {22, {"6", "^"}}, {23, {"5", "%"}},  {24, {"=", "+"}}, {25, {"9", "("}},
        {26, {"7", "&"}},  {27, {"-", "_"}}, {28, {"8", "*"}},  {29, {"0", ")"}}, {30, {"]", "}"}},
        {31, {"o", "O"}},  {32, {"u", "U"}}, {33, {"[", "{"}},  {34, {"i", "I"}}, {35, {"p", "P"}},
        {37, {"l", "L"}},  {38, {"j", "J"}}, {39, {"'", "\""}}, {40, {"k", "K"}}, {41, {";", ":"}},
        {42, {"\\", "|"}}, {43, {",", "<"}}, {44, {"/", "?"}},  {45, {"n", "N"}}, {46, {"m", "M"}},
        {47, {".", ">"}},  {50, {"`", "~"}}, {65, {".", "."}},  {67, {"*", "*"}}, {69, {"+", "+"}},
        {75, {"/", "/"}},  {78, {"-", "-"}}, {81, {"=", "="}},  {91, {"8", "8"}}, {92, {"9", "9"}},
    };
    for (int digit = 0; digit <= 7; ++digit) {
      const std::string label = std::to_string(digit);
      out[82 + digit] = {label, label};
    }
    return out;
  }();
  return labels;
}

// The cache of the current layout's labels. The lock guards only the pointer:
// a reader copies it and looks up without the lock, a reload swaps in a new map.
std::mutex cacheLock;
std::shared_ptr<const LabelMap> cache = std::make_shared<const LabelMap>();

std::shared_ptr<const LabelMap> currentCache() {
  const std::lock_guard lock(cacheLock);
  return cache;
}

void replaceCache(std::shared_ptr<const LabelMap> labels) {
  const std::lock_guard lock(cacheLock);
  cache = std::move(labels);
}

}  // namespace

std::optional<std::string> specialLabel(int keyCode) {
  const auto& labels = specialLabels();
  const auto found = labels.find(keyCode);
  if (found == labels.end()) return std::nullopt;
  return found->second;
}

bool isSpecialKey(int keyCode) { return specialLabels().contains(keyCode); }

std::optional<std::pair<std::string, std::string>> fallbackLabels(int keyCode) {
  const auto& labels = usLabels();
  const auto found = labels.find(keyCode);
  if (found == labels.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> translateKey(int keyCode, bool shift,
                                        const platform::KeyboardLayout& layout) {
  std::optional<std::string> text = layout.text(keyCode, shift);
  if (!text || text->empty()) return std::nullopt;
  const auto first = static_cast<unsigned char>(text->front());
  if (first < 32 || first == 127) return std::nullopt;
  return text;
}

std::optional<std::string> keyLabel(int keyCode, bool shift) {
  const std::shared_ptr<const LabelMap> labels = currentCache();
  if (const auto found = labels->find(keyCode); found != labels->end()) {
    return shift ? found->second.second : found->second.first;
  }
  if (const auto fallback = fallbackLabels(keyCode)) {
    return shift ? fallback->second : fallback->first;
  }
  return std::nullopt;
}

void reloadKeyLabels(const platform::KeyboardLayout& layout) {
  auto labels = std::make_shared<LabelMap>();
  for (int code = 0; code < 128; ++code) {
    if (isSpecialKey(code)) continue;
    const std::optional<std::string> plain = translateKey(code, false, layout);
    if (!plain) continue;
    std::string shifted = translateKey(code, true, layout).value_or(*plain);
    labels->emplace(code, std::pair(*plain, std::move(shifted)));
  }
  replaceCache(std::move(labels));
}

void reloadKeyLabels() {
  if (const auto layout = platform::KeyboardLayout::current()) reloadKeyLabels(*layout);
}

void clearKeyLabels() { replaceCache(std::make_shared<const LabelMap>()); }

namespace {

// The layout is read off the main thread (each read is a few round trips to
// the X server), one read after the other, so that the last change's
// labels are the ones kept.
SerialQueue& reloads() {
  static SerialQueue queue("Brimlet.KeyLabels");
  return queue;
}

void reloadInBackground() {
  reloads().async([] { reloadKeyLabels(); });
}

}  // namespace

void watchKeyboardLayout() {
  static QPointer<platform::KeyboardLayoutWatcher> watching;
  if (watching != nullptr) return;
  reloadInBackground();
  // Owned by the application object, so it lives as long as the process uses Qt.
  watching = new platform::KeyboardLayoutWatcher(QCoreApplication::instance());
  QObject::connect(watching, &platform::KeyboardLayoutWatcher::layoutChanged, watching,
                   &reloadInBackground);
}

}  // namespace brimlet::key_labels
