#include "ui/shortcut_store.h"

#include <gtest/gtest.h>

#include "support/memory_defaults.h"

namespace brimlet {
namespace {

using Kind = KeyCombo::Key::Kind;
using Modifiers = KeyCombo::Modifiers;
using S = EditableShortcut;
using testing::MemoryDefaults;

KeyCombo character(const char* text, std::int64_t modifiers = 0) {
  return KeyCombo{KeyCombo::Key::character(text), Modifiers{modifiers}};
}

KeyCombo named(Kind kind, std::int64_t modifiers = 0) {
  return KeyCombo{KeyCombo::Key::named(kind), Modifiers{modifiers}};
}

constexpr std::int64_t kCommand = Modifiers::command;
constexpr std::int64_t kShift = Modifiers::shift;
constexpr std::int64_t kOption = Modifiers::option;
constexpr std::int64_t kControl = Modifiers::control;
const KeyCombo kHotKeyDefault = character("r", kOption | kShift | kCommand);

std::string storedOverrides(const MemoryDefaults& defaults) {
  const auto it = defaults.values.find("shortcutOverrides");
  if (it == defaults.values.end()) return "<none>";
  const auto* data = it->second.getIf<platform::DefaultsData>();
  return data != nullptr ? data->bytes : "<not data>";
}

// Counts the store's notifications.
struct Notifications {
  explicit Notifications(ShortcutStore& store) {
    QObject::connect(&store, &ShortcutStore::overridesChanged, [this] { ++overrides; });
    QObject::connect(&store, &ShortcutStore::clearedChanged, [this] { ++cleared; });
  }
  int overrides = 0;
  int cleared = 0;
};

TEST(ShortcutStoreTest, NothingStoredMeansEveryDefault) {
  MemoryDefaults defaults;
  ShortcutStore store(defaults);
  for (const S shortcut : kAllEditableShortcuts) {
    EXPECT_EQ(store.combo(shortcut), defaultCombo(shortcut));
    EXPECT_EQ(store.activeCombo(shortcut), defaultCombo(shortcut));
    EXPECT_TRUE(store.isDefault(shortcut));
  }
  EXPECT_FALSE(store.hasChanges());
  EXPECT_TRUE(defaults.writes.empty());
}

TEST(ShortcutStoreTest, ValidationGivesTheFirstRuleThatApplies) {
  struct Case {
    S shortcut;
    KeyCombo combo;
    std::optional<const char*> message;
  };
  const Case cases[] = {
      {S::record, character("r"), "Include Ctrl or Super"},
      {S::record, character("r", kShift), "Include Ctrl or Super"},
      {S::record, character("r", kOption), "Include Ctrl or Super"},
      {S::record, character("r", kControl), std::nullopt},
      {S::exportRecording, character("e", kShift | kOption), "Include Ctrl or Super"},
      {S::globalRecord, character("r", kShift), "Include Ctrl, Alt or Super"},
      {S::globalRecord, character("r", kOption), std::nullopt},
      {S::exportRecording, character("q", kCommand), "Reserved by the system"},
      {S::playPause, named(Kind::space, kControl), "Reserved by the system"},
      {S::globalRecord, character("z", kShift | kCommand), "Reserved by the system"},
      {S::deselect, named(Kind::tab, kCommand), "Reserved by the system"},
      {S::stepBack, character("o", kCommand), "Used by Open Recording"},
      {S::stepBack, character("p", kCommand), "Used by Edit"},
      {S::addBlock, character("s"), "Used by Split the block under the playhead"},
      {S::exportRecording, character("r", kCommand), "Used by Start or stop recording"},
      {S::stepBack, kHotKeyDefault, "Used by Start or stop recording from any app"},
      {S::splitBlock, character("s"), std::nullopt},    // its own combination
      {S::addBlock, character("s", 16), std::nullopt},  // other bits make another combination
      {S::toggleInspector, named(Kind::leftArrow, kShift), "Used by Big step back"},
  };
  for (const Case& item : cases) {
    MemoryDefaults defaults;
    ShortcutStore store(defaults);
    SCOPED_TRACE(item.combo.displayText().toStdString() + " for " +
                 std::string(rawValue(item.shortcut)));
    const std::optional<QString> message = store.set(item.combo, item.shortcut);
    if (item.message) {
      ASSERT_TRUE(message.has_value());
      EXPECT_EQ(message->toStdString(), *item.message);
      EXPECT_TRUE(defaults.writes.empty());
      EXPECT_FALSE(store.hasChanges());
    } else {
      EXPECT_EQ(message, std::nullopt);
      EXPECT_EQ(store.combo(item.shortcut), item.combo);
    }
  }
}

TEST(ShortcutStoreTest, ClearedHotKeyFreesItsCombinationAndResetDoesNotValidate) {
  MemoryDefaults defaults;
  ShortcutStore store(defaults);
  store.clear(S::globalRecord);
  EXPECT_EQ(store.activeCombo(S::globalRecord), std::nullopt);
  EXPECT_EQ(store.combo(S::globalRecord), kHotKeyDefault);
  EXPECT_FALSE(store.isDefault(S::globalRecord));
  EXPECT_TRUE(store.hasChanges());
  EXPECT_EQ(store.set(kHotKeyDefault, S::stepBack), std::nullopt);

  // Back on without a check: two shortcuts share the combination now, and a
  // third hears of the earlier of the two.
  store.reset(S::globalRecord);
  EXPECT_EQ(store.activeCombo(S::globalRecord), kHotKeyDefault);
  EXPECT_EQ(store.combo(S::stepBack), kHotKeyDefault);
  EXPECT_EQ(store.set(kHotKeyDefault, S::addBlock), QStringLiteral("Used by Step back"));
  EXPECT_EQ(defaults.values.count("clearedShortcuts"), 0u);
}

TEST(ShortcutStoreTest, OverridesAreStoredOnlyForCombinationsOtherThanTheDefault) {
  MemoryDefaults defaults;
  ShortcutStore store(defaults);
  Notifications heard(store);
  ASSERT_EQ(store.set(character("e", kShift | kCommand), S::exportRecording), std::nullopt);
  EXPECT_EQ(storedOverrides(defaults),
            R"({"export":{"key":{"character":{"_0":"e"}},"modifiers":3}})");
  EXPECT_FALSE(store.isDefault(S::exportRecording));

  ASSERT_EQ(store.set(character("e", kCommand), S::exportRecording), std::nullopt);
  EXPECT_TRUE(store.overrides().empty());
  EXPECT_EQ(storedOverrides(defaults), "<none>");
  EXPECT_TRUE(store.isDefault(S::exportRecording));
  // Every set notifies both, changed or not.
  EXPECT_EQ(heard.overrides, 2);
  EXPECT_EQ(heard.cleared, 2);

  store.reset(S::playPause);
  EXPECT_EQ(heard.overrides, 3);
  EXPECT_EQ(heard.cleared, 3);
}

TEST(ShortcutStoreTest, ClearWorksOnTheHotKeyAlone) {
  MemoryDefaults defaults;
  ShortcutStore store(defaults);
  Notifications heard(store);
  store.clear(S::exportRecording);
  EXPECT_TRUE(defaults.writes.empty());
  EXPECT_EQ(heard.cleared, 0);

  ASSERT_EQ(store.set(character("k", kOption | kCommand), S::globalRecord), std::nullopt);
  store.clear(S::globalRecord);
  EXPECT_EQ(heard.cleared, 2);
  ASSERT_NE(defaults.object("clearedShortcuts"), std::nullopt);
  EXPECT_EQ(*defaults.object("clearedShortcuts"),
            platform::DefaultsValue(platform::DefaultsArray{"globalRecord"}));
  // The override stays behind the mark.
  EXPECT_EQ(store.combo(S::globalRecord), character("k", kOption | kCommand));

  ASSERT_EQ(store.set(character("j", kOption | kCommand), S::globalRecord), std::nullopt);
  EXPECT_EQ(store.activeCombo(S::globalRecord), character("j", kOption | kCommand));
  EXPECT_EQ(defaults.object("clearedShortcuts"), std::nullopt);
}

TEST(ShortcutStoreTest, AssignmentsNotifyOnChangeOnlyAndDoNotSave) {
  MemoryDefaults defaults;
  ShortcutStore store(defaults);
  Notifications heard(store);
  store.setOverrides({});
  store.setCleared({});
  EXPECT_EQ(heard.overrides + heard.cleared, 0);
  store.setOverrides({{"addBlock", character("b")}});
  store.setCleared({"globalRecord"});
  EXPECT_EQ(heard.overrides, 1);
  EXPECT_EQ(heard.cleared, 1);
  EXPECT_TRUE(defaults.writes.empty());
  store.save();
  EXPECT_EQ(storedOverrides(defaults),
            R"({"addBlock":{"key":{"character":{"_0":"b"}},"modifiers":0}})");

  // What the keyboard page's Reset All does.
  store.setOverrides({});
  store.setCleared({});
  store.save();
  EXPECT_TRUE(defaults.values.empty());
}

TEST(ShortcutStoreTest, LoadingKeepsKnownNamesAndDropsUnreadableValuesWhole) {
  const std::string hotKey = R"("globalRecord":{"key":{"character":{"_0":"k"}},"modifiers":5})";
  const std::string stepBack = R"("stepBack":{"modifiers":0,"key":{"upArrow":{}}})";
  struct Case {
    platform::DefaultsValue overrides;
    std::size_t kept;
  };
  const Case cases[] = {
      {platform::DefaultsData{"{" + hotKey + "," + stepBack + "}"}, 2},
      {platform::DefaultsData{"{" + hotKey + R"(,"retired":{"key":{"tab":{}},"modifiers":0}})"}, 1},
      {platform::DefaultsData{"{" + hotKey + R"(,"stepBack":{"key":{"upArrow":{}}}})"}, 0},
      {platform::DefaultsData{"{" + hotKey + R"(,"retired":{"key":{}}})"}, 0},
      {platform::DefaultsData{"{" + hotKey}, 0},
      {platform::DefaultsData{"[]"}, 0},
      {"{" + hotKey + "}", 0},  // text is not data
  };
  for (const Case& item : cases) {
    MemoryDefaults defaults;
    defaults.values.emplace("shortcutOverrides", item.overrides);
    ShortcutStore store(defaults);
    EXPECT_EQ(store.overrides().size(), item.kept);
    if (item.kept > 0) {
      EXPECT_EQ(store.combo(S::globalRecord), character("k", kOption | kCommand));
    }
    EXPECT_TRUE(defaults.writes.empty());
  }
  MemoryDefaults defaults;
  defaults.values.emplace("shortcutOverrides", platform::DefaultsData{"{" + stepBack + "}"});
  ShortcutStore store(defaults);
  EXPECT_EQ(store.combo(S::stepBack), named(Kind::upArrow));
}

TEST(ShortcutStoreTest, OnlyTheHotKeyStaysClearedOnLoading) {
  struct Case {
    platform::DefaultsValue cleared;
    bool hotKeyCleared;
  };
  const Case cases[] = {
      {platform::DefaultsArray{"export", "globalRecord"}, true},
      {platform::DefaultsArray{"export"}, false},
      {platform::DefaultsArray{"globalRecord", 1}, false},  // not an array of texts
      {"globalRecord", false},
  };
  for (const Case& item : cases) {
    MemoryDefaults defaults;
    defaults.values.emplace("clearedShortcuts", item.cleared);
    ShortcutStore store(defaults);
    EXPECT_EQ(store.cleared().size(), item.hotKeyCleared ? 1u : 0u);
    EXPECT_EQ(store.activeCombo(S::globalRecord).has_value(), !item.hotKeyCleared);
    EXPECT_TRUE(store.isDefault(S::exportRecording));
  }
}

TEST(ShortcutStoreTest, SavedStoreLoadsTheSame) {
  MemoryDefaults defaults;
  {
    ShortcutStore store(defaults);
    ASSERT_EQ(store.set(named(Kind::upArrow), S::stepBack), std::nullopt);
    ASSERT_EQ(store.set(character("/", kControl | kShift), S::globalRecord), std::nullopt);
    store.clear(S::globalRecord);
  }
  ShortcutStore reloaded(defaults);
  EXPECT_EQ(reloaded.combo(S::stepBack), named(Kind::upArrow));
  EXPECT_EQ(reloaded.combo(S::globalRecord), character("/", kControl | kShift));
  EXPECT_EQ(reloaded.activeCombo(S::globalRecord), std::nullopt);
  EXPECT_EQ(storedOverrides(defaults),
            R"({"globalRecord":{"key":{"character":{"_0":"\/"}},"modifiers":10},)"
            R"("stepBack":{"key":{"upArrow":{}},"modifiers":0}})");
}

}  // namespace
}  // namespace brimlet
