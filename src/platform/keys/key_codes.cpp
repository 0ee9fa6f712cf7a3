#include "platform/keys/key_codes.h"

#include <array>
#include <utility>

namespace brimlet::platform {
namespace {

struct KeyPair {
  int mac;
  int evdev;
};

// Keys by position: the stored codes name keys of an ANSI/ISO keyboard, the
// evdev codes the same physical keys. Each pair maps both ways.
constexpr std::array kKeyPairs = std::to_array<KeyPair>({
    {0, 30},     // A
    {1, 31},     // S
    {2, 32},     // D
    {3, 33},     // F
    {4, 35},     // H
    {5, 34},     // G
    {6, 44},     // Z
    {7, 45},     // X
    {8, 46},     // C
    {9, 47},     // V
    {10, 86},    // ISO key beside the left Shift
    {11, 48},    // B
    {12, 16},    // Q
    {13, 17},    // W
    {14, 18},    // E
    {15, 19},    // R
    {16, 21},    // Y
    {17, 20},    // T
    {18, 2},     // 1
    {19, 3},     // 2
    {20, 4},     // 3
    {21, 5},     // 4
    {22, 7},     // 6
    {23, 6},     // 5
    {24, 13},    // =
    {25, 10},    // 9
    {26, 8},     // 7
    {27, 12},    // -
    {28, 9},     // 8
    {29, 11},    // 0
    {30, 27},    // ]
    {31, 24},    // O
    {32, 22},    // U
    {33, 26},    // [
    {34, 23},    // I
    {35, 25},    // P
    {36, 28},    // Return
    {37, 38},    // L
    {38, 36},    // J
    {39, 40},    // '
    {40, 37},    // K
    {41, 39},    // ;
    {42, 43},    // backslash
    {43, 51},    // ,
    {44, 53},    // /
    {45, 49},    // N
    {46, 50},    // M
    {47, 52},    // .
    {48, 15},    // Tab
    {49, 57},    // Space
    {50, 41},    // `
    {51, 14},    // Backspace (Delete)
    {53, 1},     // Escape
    {54, 126},   // right Super (right Command)
    {55, 125},   // left Super (Command)
    {56, 42},    // left Shift
    {57, 58},    // Caps Lock
    {58, 56},    // left Alt (Option)
    {59, 29},    // left Ctrl (Control)
    {60, 54},    // right Shift
    {61, 100},   // right Alt
    {62, 97},    // right Ctrl
    {63, 464},   // Fn
    {64, 187},   // F17
    {65, 83},    // keypad .
    {67, 55},    // keypad *
    {69, 78},    // keypad +
    {71, 69},    // Num Lock (keypad Clear)
    {72, 115},   // volume up
    {73, 114},   // volume down
    {74, 113},   // mute
    {75, 98},    // keypad /
    {76, 96},    // keypad Enter
    {78, 74},    // keypad -
    {79, 188},   // F18
    {80, 189},   // F19
    {81, 117},   // keypad =
    {82, 82},    // keypad 0
    {83, 79},    // keypad 1
    {84, 80},    // keypad 2
    {85, 81},    // keypad 3
    {86, 75},    // keypad 4
    {87, 76},    // keypad 5
    {88, 77},    // keypad 6
    {89, 71},    // keypad 7
    {90, 190},   // F20
    {91, 72},    // keypad 8
    {92, 73},    // keypad 9
    {93, 124},   // Yen
    {94, 89},    // Ro (JIS underscore)
    {95, 95},    // keypad JIS comma
    {96, 63},    // F5
    {97, 64},    // F6
    {98, 65},    // F7
    {99, 61},    // F3
    {100, 66},   // F8
    {101, 67},   // F9
    {102, 123},  // Hanja (JIS Eisu)
    {103, 87},   // F11
    {104, 122},  // Hangeul (JIS Kana)
    {105, 183},  // F13
    {106, 186},  // F16
    {107, 184},  // F14
    {109, 68},   // F10
    {110, 127},  // Menu (Compose)
    {111, 88},   // F12
    {113, 185},  // F15
    {114, 110},  // Insert (Help)
    {115, 102},  // Home
    {116, 104},  // Page Up
    {117, 111},  // Delete (Forward Delete)
    {118, 62},   // F4
    {119, 107},  // End
    {120, 60},   // F2
    {121, 109},  // Page Down
    {122, 59},   // F1
    {123, 105},  // Left
    {124, 106},  // Right
    {125, 108},  // Down
    {126, 103},  // Up
});

// Keys of a PC keyboard that take the place of a stored code already paired
// above; they map only towards the stored codes.
constexpr std::array kEvdevOnly = std::to_array<KeyPair>({
    {105, 99},   // Print Screen as F13
    {107, 70},   // Scroll Lock as F14
    {113, 119},  // Pause as F15
    {114, 138},  // Help
});

}  // namespace

std::optional<int> macKeyCodeFromEvdev(int evdevCode) {
  for (const KeyPair& pair : kKeyPairs) {
    if (pair.evdev == evdevCode) return pair.mac;
  }
  for (const KeyPair& pair : kEvdevOnly) {
    if (pair.evdev == evdevCode) return pair.mac;
  }
  return std::nullopt;
}

std::optional<int> evdevFromMacKeyCode(int macKeyCode) {
  for (const KeyPair& pair : kKeyPairs) {
    if (pair.mac == macKeyCode) return pair.evdev;
  }
  return std::nullopt;
}

std::optional<int> macKeyCodeFromXKeycode(int xKeycode) {
  return macKeyCodeFromEvdev(xKeycode - kXKeycodeOffset);
}

std::optional<int> xKeycodeFromMacKeyCode(int macKeyCode) {
  const std::optional<int> evdev = evdevFromMacKeyCode(macKeyCode);
  if (!evdev) return std::nullopt;
  return *evdev + kXKeycodeOffset;
}

std::uint64_t macFlagsFromModifiers(ModifierKeys keys) {
  std::uint64_t flags = 0;
  if (keys.shift) flags |= kShiftFlag;
  if (keys.control) flags |= kControlFlag;
  if (keys.alt) flags |= kOptionFlag;
  if (keys.super) flags |= kCommandFlag;
  if (keys.capsLock) flags |= kCapsLockFlag;
  return flags;
}

ModifierKeys modifiersFromMacFlags(std::uint64_t flags) {
  return ModifierKeys{
      .shift = (flags & kShiftFlag) != 0,
      .control = (flags & kControlFlag) != 0,
      .alt = (flags & kOptionFlag) != 0,
      .super = (flags & kCommandFlag) != 0,
      .capsLock = (flags & kCapsLockFlag) != 0,
  };
}

std::uint64_t macFlagsFromXState(std::uint16_t state) {
  return macFlagsFromModifiers(ModifierKeys{
      .shift = (state & kXShiftMask) != 0,
      .control = (state & kXControlMask) != 0,
      .alt = (state & kXMod1Mask) != 0,
      .super = (state & kXMod4Mask) != 0,
      .capsLock = (state & kXLockMask) != 0,
  });
}

std::uint16_t xStateFromMacFlags(std::uint64_t flags) {
  const ModifierKeys keys = modifiersFromMacFlags(flags);
  std::uint16_t state = 0;
  if (keys.shift) state |= kXShiftMask;
  if (keys.control) state |= kXControlMask;
  if (keys.alt) state |= kXMod1Mask;
  if (keys.super) state |= kXMod4Mask;
  if (keys.capsLock) state |= kXLockMask;
  return state;
}

}  // namespace brimlet::platform
