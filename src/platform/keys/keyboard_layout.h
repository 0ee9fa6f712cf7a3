#pragma once

// One keyboard layout, compiled by libxkbcommon, answering what a key types.
// Keys are named by the stored (macOS) virtual key codes of key_codes.h.

#include <memory>
#include <optional>
#include <string>

struct xkb_keymap;

namespace brimlet::platform {

class KeyboardLayout {
 public:
  // The layout the X server uses now, in its active group. Opens its own
  // connection to the display named by $DISPLAY and closes it again; gives
  // nothing without a display or without the XKB extension. Blocks on the
  // round trips to the server.
  static std::unique_ptr<KeyboardLayout> current();

  // A layout compiled from RMLVO names with the evdev rules, for example
  // layout "de"; gives nothing when the names do not compile.
  static std::unique_ptr<KeyboardLayout> fromNames(const std::string& layout,
                                                   const std::string& variant = {});

  ~KeyboardLayout();
  KeyboardLayout(const KeyboardLayout&) = delete;
  KeyboardLayout& operator=(const KeyboardLayout&) = delete;

  // The text the key types with no modifier or with Shift alone, as UTF-8, in
  // the layout's group; the keypad types digits (Num Lock on). A dead key gives
  // its spacing character (the circumflex key gives "^"), since no dead-key
  // state is kept. Control characters are returned as they are; nothing when
  // the key is not in the layout or types no text.
  std::optional<std::string> text(int macKeyCode, bool shift) const;

 private:
  KeyboardLayout(xkb_keymap* keymap, unsigned group);

  struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const;
  };
  std::unique_ptr<xkb_keymap, KeymapDeleter> keymap_;
  unsigned group_;
};

}  // namespace brimlet::platform
