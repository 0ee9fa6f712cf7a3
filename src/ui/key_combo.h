#pragma once

// One key with its modifiers, as the user's shortcuts store it. The stored
// form is shared with every build of Brimlet, so the modifier bits keep their
// stored meaning (command, shift, option, control); what a person sees and
// what binds here is the Linux form of the same combination: command is Ctrl,
// option is Alt and control is Super.

#include <QKeySequence>
#include <QString>
#include <Qt>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "model/json_coding.h"

class QKeyEvent;

namespace brimlet {

namespace platform {
class KeyboardLayout;
struct ModifierKeys;
}  // namespace platform

struct KeyCombo {
  struct Key {
    // In stored order; `deleteKey` is the Backspace key, stored as "delete".
    enum class Kind {
      character,
      deleteKey,
      forwardDelete,
      leftArrow,
      rightArrow,
      upArrow,
      downArrow,
      returnKey,
      tab,
      space,
      escape,
    };

    Kind kind = Kind::character;
    // UTF-8; only for `character`, lower case when made here. A stored text
    // is kept as it was read, whatever its length.
    std::string text;

    static Key character(std::string text) { return Key{Kind::character, std::move(text)}; }
    static Key named(Kind kind) { return Key{kind, {}}; }

    // The same plain kind, or both characters with canonically equal texts.
    bool operator==(const Key& other) const;

    // "R" for character "r", "Backspace", "Delete", "←", "→", "↑", "↓",
    // "Enter", "Tab", "Space", "Esc".
    QString displayText() const;

    JsonValue toJson() const;
    // An object with exactly one member named after a kind (others ignored).
    static Key fromJson(const Decoder& decoder);
  };

  struct Modifiers {
    static constexpr std::int64_t command = 1;
    static constexpr std::int64_t shift = 2;
    static constexpr std::int64_t option = 4;
    static constexpr std::int64_t control = 8;

    // Bits beyond the four are kept and compared, never shown or bound.
    std::int64_t rawValue = 0;

    bool contains(std::int64_t bits) const { return (rawValue & bits) == bits; }
    bool containsAny(std::int64_t bits) const { return (rawValue & bits) != 0; }
    bool operator==(const Modifiers&) const = default;
  };

  Key key;
  Modifiers modifiers;

  bool operator==(const KeyCombo&) const = default;

  // The Linux form: "Ctrl", "Alt", "Shift", "Super" for the bits that are
  // set, in that order, then the key, joined by "+": "Ctrl+Alt+Shift+R".
  QString displayText() const;

  // What a menu item or button binds: Ctrl, Alt, Shift and Meta (Super) for
  // command, option, shift and control, with the key. A character key that
  // is not exactly one character binds nothing (an empty sequence).
  QKeySequence keySequence() const;
  Qt::KeyboardModifiers eventModifiers() const;

  JsonValue toJson() const;
  // Both "key" and "modifiers" are required.
  static KeyCombo fromJson(const Decoder& decoder);

  // The combination a key press makes, or none. `macKeyCode` is the stored
  // (macOS) virtual key code of the key (platform/keys/key_codes.h) and
  // `modifiers` the held modifiers as this machine names them (Caps Lock is
  // ignored). Return, keypad Enter, Tab, Space, Backspace, Escape, Delete and
  // the arrows give their named keys; any other key gives the character it
  // types in `layout` with no modifiers, lower-cased, so that Shift+2 stays
  // "2" with shift. Keys typing no text, more than one character or a control
  // character give none.
  static std::optional<KeyCombo> fromEvent(int macKeyCode, const platform::ModifierKeys& modifiers,
                                           const platform::KeyboardLayout& layout);
  // The same for a Qt key press, reading the key from its native key code
  // (the X keycode, under X11 and Wayland alike). A press without a native
  // key code (a synthetic event) is read from its Qt key instead.
  static std::optional<KeyCombo> fromEvent(const QKeyEvent& event,
                                           const platform::KeyboardLayout& layout);
};

}  // namespace brimlet

template <>
struct std::hash<brimlet::KeyCombo> {
  std::size_t operator()(const brimlet::KeyCombo& combo) const noexcept;
};
