#include "ui/key_combo.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <unordered_set>

#include "platform/keys/key_codes.h"
#include "platform/keys/keyboard_layout.h"
#include "ui/editable_shortcut.h"

namespace brimlet {
namespace {

using Kind = KeyCombo::Key::Kind;
using Modifiers = KeyCombo::Modifiers;

KeyCombo character(const char* text, std::int64_t modifiers = 0) {
  return KeyCombo{KeyCombo::Key::character(text), Modifiers{modifiers}};
}

KeyCombo named(Kind kind, std::int64_t modifiers = 0) {
  return KeyCombo{KeyCombo::Key::named(kind), Modifiers{modifiers}};
}

std::string compact(const KeyCombo& combo) { return writeJson(combo.toJson(), JsonStyle::compact); }

TEST(EditableShortcutTest, DefaultsReadInTheLinuxForm) {
  const char* expected[] = {
      "Ctrl+R", "Ctrl+E", "Space",     "\u2190", "\u2192",     "Shift+\u2190",     "Shift+\u2192",
      "A",      "S",      "Backspace", "Esc",    "Ctrl+Alt+0", "Ctrl+Alt+Shift+R",
  };
  ASSERT_EQ(std::size(expected), kAllEditableShortcuts.size());
  for (std::size_t i = 0; i < kAllEditableShortcuts.size(); ++i) {
    const EditableShortcut shortcut = kAllEditableShortcuts[i];
    SCOPED_TRACE(std::string(rawValue(shortcut)));
    EXPECT_EQ(defaultCombo(shortcut).displayText().toStdString(), expected[i]);
    EXPECT_EQ(editableShortcutFromRawValue(rawValue(shortcut)), shortcut);
    EXPECT_EQ(needsCommandOrControl(shortcut), i < 2);
  }
  EXPECT_EQ(rawValue(EditableShortcut::exportRecording), "export");
  EXPECT_EQ(title(EditableShortcut::globalRecord), title(EditableShortcut::record));
  EXPECT_EQ(kInAppEditableShortcuts.back(), EditableShortcut::toggleInspector);
  EXPECT_FALSE(editableShortcutFromRawValue("Export"));
}

TEST(KeyComboTest, DisplayTextsOrderModifiersAndNameKeys) {
  struct Case {
    KeyCombo combo;
    const char* text;
  };
  const Case cases[] = {
      {character("r", Modifiers::option | Modifiers::shift | Modifiers::command),
       "Ctrl+Alt+Shift+R"},
      {named(Kind::space, Modifiers::control | Modifiers::shift), "Shift+Super+Space"},
      {character(",", Modifiers::command), "Ctrl+,"},
      {character("r", 15), "Ctrl+Alt+Shift+Super+R"},
      {character("r", 16 | Modifiers::command), "Ctrl+R"},  // unknown bits are not shown
      {character("\u00e4"), "\u00c4"},
      {named(Kind::forwardDelete), "Delete"},
      {named(Kind::upArrow), "\u2191"},
      {named(Kind::downArrow), "\u2193"},
      {named(Kind::returnKey), "Enter"},
      {named(Kind::tab, Modifiers::command), "Ctrl+Tab"},
  };
  for (const Case& item : cases) {
    EXPECT_EQ(item.combo.displayText().toStdString(), item.text);
  }
}

TEST(KeyComboTest, EqualityKeepsEveryBitAndComparesCharactersAsText) {
  EXPECT_NE(character("r", 16 | Modifiers::command), character("r", Modifiers::command));
  EXPECT_NE(character("r"), named(Kind::space));
  EXPECT_EQ(named(Kind::tab, 2), named(Kind::tab, 2));
  // The same character, precomposed and decomposed.
  const KeyCombo precomposed = character("\u00e9", Modifiers::command);
  const KeyCombo decomposed = character("e\u0301", Modifiers::command);
  EXPECT_EQ(precomposed, decomposed);
  std::unordered_set<KeyCombo> set{precomposed};
  EXPECT_TRUE(set.contains(decomposed));
  EXPECT_FALSE(set.contains(character("e", Modifiers::command)));
}

TEST(KeyComboTest, StoredFormIsCompactJson) {
  EXPECT_EQ(compact(character("k", Modifiers::option | Modifiers::command)),
            R"({"key":{"character":{"_0":"k"}},"modifiers":5})");
  EXPECT_EQ(compact(named(Kind::upArrow)), R"({"key":{"upArrow":{}},"modifiers":0})");
  EXPECT_EQ(compact(named(Kind::deleteKey, 1)), R"({"key":{"delete":{}},"modifiers":1})");

  const std::vector<KeyCombo> combos = {
      character("/", 64 | Modifiers::shift),
      named(Kind::forwardDelete),
      named(Kind::returnKey, 8),
      named(Kind::escape),
      named(Kind::leftArrow, 3),
      character("\u00df"),
  };
  for (const KeyCombo& combo : combos) {
    EXPECT_EQ(decodeJson<KeyCombo>(compact(combo)), combo) << compact(combo);
  }
}

TEST(KeyComboTest, ReadingTakesExactlyOneKnownCase) {
  EXPECT_EQ(decodeJson<KeyCombo>(R"({"modifiers":2,"key":{"tab":{},"later":1}})"),
            named(Kind::tab, 2));
  EXPECT_EQ(decodeJson<KeyCombo>(R"({"key":{"character":{"_0":"ab"}},"modifiers":0})").key.text,
            "ab");
  const char* unreadable[] = {
      R"({"key":{"tab":{},"space":{}},"modifiers":0})",
      R"({"key":{},"modifiers":0})",
      R"({"key":{"other":{}},"modifiers":0})",
      R"({"key":{"tab":{}}})",
      R"({"modifiers":1})",
      R"({"key":{"tab":null},"modifiers":0})",
      R"({"key":{"character":{}},"modifiers":0})",
      R"({"key":{"character":{"_0":1}},"modifiers":0})",
      R"({"key":{"tab":{}},"modifiers":"1"})",
      R"({"key":"tab","modifiers":0})",
  };
  for (const char* text : unreadable) {
    EXPECT_THROW(decodeJson<KeyCombo>(text), JsonDecodingError) << text;
  }
}

TEST(KeyComboTest, KeySequencesBindCtrlAltShiftAndMeta) {
  EXPECT_EQ(character("r", Modifiers::option | Modifiers::shift | Modifiers::command).keySequence(),
            QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_R));
  EXPECT_EQ(named(Kind::space, Modifiers::control).keySequence(),
            QKeySequence(Qt::META | Qt::Key_Space));
  EXPECT_EQ(named(Kind::deleteKey).keySequence(), QKeySequence(Qt::Key_Backspace));
  EXPECT_EQ(named(Kind::forwardDelete, 16).keySequence(), QKeySequence(Qt::Key_Delete));
  EXPECT_EQ(character("0", Modifiers::option | Modifiers::command).keySequence(),
            QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_0));
  EXPECT_EQ(named(Kind::returnKey).eventModifiers(), Qt::NoModifier);
  // A stored text that is not one character binds nothing.
  EXPECT_TRUE(character("").keySequence().isEmpty());
  EXPECT_TRUE(character("ab", Modifiers::command).keySequence().isEmpty());
}

class FromEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    us_ = platform::KeyboardLayout::fromNames("us");
    german_ = platform::KeyboardLayout::fromNames("de");
    ASSERT_TRUE(us_ && german_) << "the xkeyboard-config layouts are missing";
  }

  std::unique_ptr<platform::KeyboardLayout> us_;
  std::unique_ptr<platform::KeyboardLayout> german_;
};

TEST_F(FromEventTest, CharactersComeFromTheUnshiftedKeyOfTheLayout) {
  const platform::ModifierKeys none;
  const platform::ModifierKeys shift{.shift = true};
  struct Case {
    const platform::KeyboardLayout& layout;
    int macKeyCode;
    platform::ModifierKeys modifiers;
    std::optional<KeyCombo> expected;
  };
  const Case cases[] = {
      {*us_, 15, none, character("r")},
      {*us_, 19, shift, character("2", Modifiers::shift)},
      {*german_, 19, shift, character("2", Modifiers::shift)},
      {*us_, 16, none, character("y")},
      {*german_, 16, none, character("z")},
      {*german_, 41, shift, character("\u00f6", Modifiers::shift)},
      {*us_, 43, {.control = true}, character(",", Modifiers::command)},
      {*german_, 50, none, character("^")},  // a dead key gives its spacing form
      {*us_, 0, {.alt = true, .capsLock = true}, character("a", Modifiers::option)},
      {*us_, 0, {.super = true}, character("a", Modifiers::control)},
      {*us_, 83, none, character("1")},  // keypad
      {*us_, 36, {.control = true}, named(Kind::returnKey, Modifiers::command)},
      {*us_, 76, {.control = true}, named(Kind::returnKey, Modifiers::command)},
      {*german_, 51, none, named(Kind::deleteKey)},
      {*us_, 117, none, named(Kind::forwardDelete)},
      {*us_, 53, shift, named(Kind::escape, Modifiers::shift)},
      {*us_, 48, none, named(Kind::tab)},
      {*us_, 49, none, named(Kind::space)},
      {*us_, 123, none, named(Kind::leftArrow)},
      {*us_, 124, none, named(Kind::rightArrow)},
      {*us_, 125, none, named(Kind::downArrow)},
      {*us_, 126, none, named(Kind::upArrow)},
      {*us_, 56, shift, std::nullopt},  // Shift alone types nothing
      {*us_, 122, none, std::nullopt},  // F1
      {*us_, 127, none, std::nullopt},  // no such key
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.macKeyCode);
    EXPECT_EQ(KeyCombo::fromEvent(item.macKeyCode, item.modifiers, item.layout), item.expected);
  }
}

TEST_F(FromEventTest, QtKeyPressesUseTheNativeKeyCode) {
  // Shift+2 on a US keyboard: Qt reports "@", the combination keeps "2".
  const int keycode2 = *platform::xKeycodeFromMacKeyCode(19);
  const QKeyEvent shift2(QEvent::KeyPress, Qt::Key_At, Qt::ShiftModifier,
                         static_cast<quint32>(keycode2), 0, 0, QStringLiteral("@"));
  EXPECT_EQ(KeyCombo::fromEvent(shift2, *us_), character("2", Modifiers::shift));

  const int keycodeY = *platform::xKeycodeFromMacKeyCode(16);
  const QKeyEvent metaZ(QEvent::KeyPress, Qt::Key_Z, Qt::MetaModifier | Qt::ControlModifier,
                        static_cast<quint32>(keycodeY), 0, 0);
  EXPECT_EQ(KeyCombo::fromEvent(metaZ, *german_),
            character("z", Modifiers::control | Modifiers::command));

  // Synthetic presses carry no native code.
  const QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(KeyCombo::fromEvent(enter, *us_), named(Kind::returnKey, Modifiers::command));
  const QKeyEvent letter(QEvent::KeyPress, Qt::Key_K, Qt::AltModifier);
  EXPECT_EQ(KeyCombo::fromEvent(letter, *us_), character("k", Modifiers::option));
  const QKeyEvent control(QEvent::KeyPress, 0x7f, Qt::NoModifier);
  EXPECT_EQ(KeyCombo::fromEvent(control, *us_), std::nullopt);
  const QKeyEvent shiftAlone(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(KeyCombo::fromEvent(shiftAlone, *us_), std::nullopt);
}

}  // namespace
}  // namespace brimlet
