#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "platform/keys/key_codes.h"
#include "platform/keys/keyboard_layout.h"

namespace brimlet::platform {
namespace {

struct KnownKey {
  int mac;
  int evdev;
  const char* name;
};

TEST(KeyCodes, KnownKeysMapBothWays) {
  const KnownKey keys[] = {
      {0, 30, "A"},
      {6, 44, "Z"},
      {16, 21, "Y"},
      {18, 2, "1"},
      {29, 11, "0"},
      {36, 28, "Return"},
      {48, 15, "Tab"},
      {49, 57, "Space"},
      {50, 41, "grave"},
      {10, 86, "ISO 102nd"},
      {51, 14, "Backspace"},
      {117, 111, "Delete"},
      {53, 1, "Escape"},
      {55, 125, "left Super"},
      {54, 126, "right Super"},
      {58, 56, "left Alt"},
      {59, 29, "left Ctrl"},
      {56, 42, "left Shift"},
      {57, 58, "Caps Lock"},
      {122, 59, "F1"},
      {111, 88, "F12"},
      {105, 183, "F13"},
      {90, 190, "F20"},
      {123, 105, "Left"},
      {126, 103, "Up"},
      {82, 82, "keypad 0"},
      {89, 71, "keypad 7"},
      {91, 72, "keypad 8"},
      {76, 96, "keypad Enter"},
      {71, 69, "Num Lock"},
      {114, 110, "Insert"},
  };
  for (const KnownKey& key : keys) {
    SCOPED_TRACE(key.name);
    EXPECT_EQ(macKeyCodeFromEvdev(key.evdev), key.mac);
    EXPECT_EQ(evdevFromMacKeyCode(key.mac), key.evdev);
    EXPECT_EQ(macKeyCodeFromXKeycode(key.evdev + 8), key.mac);
    EXPECT_EQ(xKeycodeFromMacKeyCode(key.mac), key.evdev + 8);
  }
}

TEST(KeyCodes, EveryStoredCodeRoundTripsAndNoKeyIsPairedTwice) {
  std::set<int> evdevSeen;
  for (int mac = 0; mac < 128; ++mac) {
    const std::optional<int> evdev = evdevFromMacKeyCode(mac);
    if (!evdev) continue;
    EXPECT_TRUE(evdevSeen.insert(*evdev).second) << "evdev " << *evdev << " paired twice";
    EXPECT_EQ(macKeyCodeFromEvdev(*evdev), mac);
  }
  // Every code of the US letter and digit rows has a key.
  for (int mac : {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13, 14, 15, 16,
                  17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                  33, 34, 35, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 50}) {
    EXPECT_TRUE(evdevFromMacKeyCode(mac).has_value()) << mac;
  }
}

TEST(KeyCodes, PcKeysWithoutTheirOwnCodeAndUnknownKeys) {
  EXPECT_EQ(macKeyCodeFromEvdev(99), 105);   // Print Screen reads as F13
  EXPECT_EQ(macKeyCodeFromEvdev(70), 107);   // Scroll Lock as F14
  EXPECT_EQ(macKeyCodeFromEvdev(119), 113);  // Pause as F15
  EXPECT_EQ(evdevFromMacKeyCode(105), 183);  // and F13 goes back to F13
  EXPECT_EQ(macKeyCodeFromEvdev(0), std::nullopt);
  EXPECT_EQ(macKeyCodeFromEvdev(240), std::nullopt);
  EXPECT_EQ(macKeyCodeFromXKeycode(3), std::nullopt);
  EXPECT_EQ(evdevFromMacKeyCode(52), std::nullopt);
  EXPECT_EQ(evdevFromMacKeyCode(-1), std::nullopt);
  EXPECT_EQ(xKeycodeFromMacKeyCode(200), std::nullopt);
}

TEST(ModifierFlags, BothDirections) {
  struct Case {
    ModifierKeys keys;
    std::uint64_t flags;
    std::uint16_t xState;
  };
  const Case cases[] = {
      {{}, 0, 0},
      {{.shift = true}, 0x20000, 0x1},
      {{.control = true}, 0x40000, 0x4},
      {{.alt = true}, 0x80000, 0x8},
      {{.super = true}, 0x100000, 0x40},
      {{.capsLock = true}, 0x10000, 0x2},
      {{.shift = true, .control = true, .alt = true, .super = true}, 0x1E0000, 0x4D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(macFlagsFromModifiers(c.keys), c.flags);
    EXPECT_EQ(modifiersFromMacFlags(c.flags), c.keys);
    EXPECT_EQ(macFlagsFromXState(c.xState), c.flags);
    EXPECT_EQ(xStateFromMacFlags(c.flags), c.xState);
  }
  // Device bits of recorded flags and other X modifiers (Num Lock = Mod2,
  // buttons) are not modifiers here.
  EXPECT_EQ(modifiersFromMacFlags(0x100108), ModifierKeys{.super = true});
  EXPECT_EQ(macFlagsFromXState(0x10 | 0x100), 0u);
}

struct LayoutCase {
  int code;
  const char* plain;
  const char* shifted;  // nullptr: types nothing with Shift
};

void expectLabels(const KeyboardLayout& layout, std::initializer_list<LayoutCase> cases) {
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(layout.text(c.code, false), std::optional<std::string>(c.plain));
    if (c.shifted != nullptr) {
      EXPECT_EQ(layout.text(c.code, true), std::optional<std::string>(c.shifted));
    } else {
      EXPECT_EQ(layout.text(c.code, true), std::nullopt);
    }
  }
}

TEST(KeyboardLayout, GermanLayoutNamesItsKeys) {
  const auto layout = KeyboardLayout::fromNames("de");
  ASSERT_NE(layout, nullptr);
  expectLabels(*layout, {
                            {0, "a", "A"},
                            {16, "z", "Z"},  // QWERTZ: the Y position types z
                            {6, "y", "Y"},
                            {41, "\u00F6", "\u00D6"},  // ö Ö
                            {39, "\u00E4", "\u00C4"},
                            {27, "\u00DF", "?"},  // ß ?
                            {19, "2", "\""},
                            {10, "<", ">"},
                            // Dead keys give their spacing characters.
                            {50, "^", "\u00B0"},
                            {24, "\u00B4", "`"},
                            // The keypad types digits; Shift turns it into a
                            // cursor key, which types nothing.
                            {83, "1", nullptr},
                            {65, ",", nullptr},
                        });
}

TEST(KeyboardLayout, UsLayoutAndKeysWithoutText) {
  const auto layout = KeyboardLayout::fromNames("us");
  ASSERT_NE(layout, nullptr);
  expectLabels(*layout, {{16, "y", "Y"}, {50, "`", "~"}, {19, "2", "@"}, {42, "\\", "|"}});
  EXPECT_EQ(layout->text(36, false), "\r");           // control characters come back as they are
  EXPECT_EQ(layout->text(123, false), std::nullopt);  // Left types nothing
  EXPECT_EQ(layout->text(52, false), std::nullopt);   // no such key
  EXPECT_EQ(layout->text(-5, false), std::nullopt);
}

TEST(KeyboardLayout, VariantsAndUnknownNames) {
  const auto dvorak = KeyboardLayout::fromNames("us", "dvorak");
  ASSERT_NE(dvorak, nullptr);
  EXPECT_EQ(dvorak->text(1, false), "o");  // the S position
  EXPECT_EQ(KeyboardLayout::fromNames("no-such-layout"), nullptr);
}

}  // namespace
}  // namespace brimlet::platform
