#pragma once

// The one place where this machine's key codes and modifiers meet the ones
// stored in recordings. events.json keeps macOS virtual key codes and macOS
// modifier flags so that a recording reads the same everywhere; the capture
// layer converts at the boundary with these tables, the keystroke labels
// convert back to look keys up in the current X keyboard layout.

#include <cstdint>
#include <optional>

namespace brimlet::platform {

// Modifier-flag bits as stored in `InputEvent.flags`.
inline constexpr std::uint64_t kCapsLockFlag = 0x10000;
inline constexpr std::uint64_t kShiftFlag = 0x20000;
inline constexpr std::uint64_t kControlFlag = 0x40000;
inline constexpr std::uint64_t kOptionFlag = 0x80000;
inline constexpr std::uint64_t kCommandFlag = 0x100000;

// X keycodes are the evdev codes shifted by this much (the evdev rules of XKB).
inline constexpr int kXKeycodeOffset = 8;

// Stored virtual key code of a Linux evdev key code (linux/input-event-codes.h);
// none for keys the stored codes have no name for. Several evdev keys can map
// to one stored code (Print Screen and F13 both give F13, as on a PC keyboard).
std::optional<int> macKeyCodeFromEvdev(int evdevCode);
// The evdev key of a stored virtual key code; none for codes without a key here.
std::optional<int> evdevFromMacKeyCode(int macKeyCode);

std::optional<int> macKeyCodeFromXKeycode(int xKeycode);
std::optional<int> xKeycodeFromMacKeyCode(int macKeyCode);

// The modifiers of a key press as this machine names them.
struct ModifierKeys {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool super = false;
  bool capsLock = false;

  bool operator==(const ModifierKeys&) const = default;
};

// Ctrl is control, Alt is option, Super is command; other bits are left out.
std::uint64_t macFlagsFromModifiers(ModifierKeys keys);
ModifierKeys modifiersFromMacFlags(std::uint64_t flags);

// X core-protocol modifier state (the `state` field of key and button events)
// with the common assignment Mod1 = Alt and Mod4 = Super.
inline constexpr std::uint16_t kXShiftMask = 1 << 0;
inline constexpr std::uint16_t kXLockMask = 1 << 1;
inline constexpr std::uint16_t kXControlMask = 1 << 2;
inline constexpr std::uint16_t kXMod1Mask = 1 << 3;
inline constexpr std::uint16_t kXMod4Mask = 1 << 6;

std::uint64_t macFlagsFromXState(std::uint16_t state);
std::uint16_t xStateFromMacFlags(std::uint64_t flags);

}  // namespace brimlet::platform
