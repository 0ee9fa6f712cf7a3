#pragma once

// Names of keys for the keystroke overlay: the fixed symbols of special keys,
// the US fallback labels, and the process-wide cache of labels from the
// current keyboard layout. Keys are stored (macOS) virtual key codes.

#include <optional>
#include <string>
#include <utility>

namespace brimlet::platform {
class KeyboardLayout;
}

namespace brimlet::key_labels {

// The symbol of a special key (Return "↩", F1 "F1", ...); these keys never
// take their label from the layout.
std::optional<std::string> specialLabel(int keyCode);
bool isSpecialKey(int keyCode);

// The (plain, shifted) labels of the US layout, used without a cache entry.
std::optional<std::pair<std::string, std::string>> fallbackLabels(int keyCode);

// The label a key types in `layout`; none when it types nothing or a control
// character.
std::optional<std::string> translateKey(int keyCode, bool shift,
                                        const platform::KeyboardLayout& layout);

// The cached label of the layout, else the US fallback, else none. Special keys
// are not looked up here. Any thread.
std::optional<std::string> keyLabel(int keyCode, bool shift);

// Replaces the cache with the labels of codes 0 to 127 in `layout`; codes
// whose key types nothing get no entry. Any thread; the translation runs
// outside the cache's lock.
void reloadKeyLabels(const platform::KeyboardLayout& layout);
// Reloads from the X server's current layout; without a display the cache
// keeps what it has. Any thread; it blocks on the server.
void reloadKeyLabels();
// Empties the cache, so that labels come from the fallback again.
void clearKeyLabels();

// Reloads once and then again on every layout change of the X server, for the
// life of the application; the reloads run on a thread of their own, so the
// labels follow a change a moment later. Main thread, with the application
// object made; later calls change nothing.
void watchKeyboardLayout();

}  // namespace brimlet::key_labels
