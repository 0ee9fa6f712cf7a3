#include "ui/shortcut_store.h"

#include <algorithm>

#include "platform/defaults.h"

namespace brimlet {
namespace {

using Kind = KeyCombo::Key::Kind;
using Modifiers = KeyCombo::Modifiers;

constexpr const char* kOverridesKey = "shortcutOverrides";
constexpr const char* kClearedKey = "clearedShortcuts";

KeyCombo characterCombo(const char* character, std::int64_t modifiers) {
  return KeyCombo{KeyCombo::Key::character(character), Modifiers{modifiers}};
}

KeyCombo namedCombo(Kind kind, std::int64_t modifiers) {
  return KeyCombo{KeyCombo::Key::named(kind), Modifiers{modifiers}};
}

std::string globalRecordName() { return std::string(rawValue(EditableShortcut::globalRecord)); }

}  // namespace

ShortcutStore::ShortcutStore(platform::UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
  load();
}

ShortcutStore& ShortcutStore::shared() {
  static ShortcutStore store(platform::standardUserDefaults());
  return store;
}

const std::vector<KeyCombo>& ShortcutStore::reservedCombos() {
  static const std::vector<KeyCombo> combos = {
      characterCombo("q", Modifiers::command),
      characterCombo("h", Modifiers::command),
      characterCombo("h", Modifiers::option | Modifiers::command),
      characterCombo("m", Modifiers::command),
      characterCombo(",", Modifiers::command),
      characterCombo("`", Modifiers::command),
      characterCombo("w", Modifiers::command),
      namedCombo(Kind::tab, Modifiers::command),
      namedCombo(Kind::space, Modifiers::command),
      namedCombo(Kind::space, Modifiers::control),
      characterCombo("c", Modifiers::command),
      characterCombo("v", Modifiers::command),
      characterCombo("x", Modifiers::command),
      characterCombo("a", Modifiers::command),
      characterCombo("z", Modifiers::command),
      characterCombo("z", Modifiers::shift | Modifiers::command),
  };
  return combos;
}

const std::vector<ShortcutStore::FixedShortcut>& ShortcutStore::fixedShortcuts() {
  static const std::vector<FixedShortcut> fixed = {
      {characterCombo("p", Modifiers::command), QStringLiteral("Edit")},
      {characterCombo("o", Modifiers::command), QStringLiteral("Open Recording")},
  };
  return fixed;
}

void ShortcutStore::setOverrides(Overrides value) {
  if (value == overrides_) return;
  overrides_ = std::move(value);
  emit overridesChanged();
}

void ShortcutStore::setCleared(Cleared value) {
  if (value == cleared_) return;
  cleared_ = std::move(value);
  emit clearedChanged();
}

KeyCombo ShortcutStore::combo(EditableShortcut shortcut) const {
  const auto it = overrides_.find(rawValue(shortcut));
  return it != overrides_.end() ? it->second : defaultCombo(shortcut);
}

std::optional<KeyCombo> ShortcutStore::activeCombo(EditableShortcut shortcut) const {
  if (cleared_.contains(rawValue(shortcut))) return std::nullopt;
  return combo(shortcut);
}

bool ShortcutStore::isDefault(EditableShortcut shortcut) const {
  return !overrides_.contains(rawValue(shortcut)) && !cleared_.contains(rawValue(shortcut));
}

bool ShortcutStore::hasChanges() const { return !overrides_.empty() || !cleared_.empty(); }

std::optional<QString> ShortcutStore::problem(const KeyCombo& combo,
                                              EditableShortcut shortcut) const {
  const Modifiers modifiers = combo.modifiers;
  if (needsCommandOrControl(shortcut) &&
      !modifiers.containsAny(Modifiers::command | Modifiers::control)) {
    return QStringLiteral("Include Ctrl or Super");
  }
  if (shortcut == EditableShortcut::globalRecord &&
      !modifiers.containsAny(Modifiers::command | Modifiers::option | Modifiers::control)) {
    return QStringLiteral("Include Ctrl, Alt or Super");
  }
  const std::vector<KeyCombo>& reserved = reservedCombos();
  if (std::find(reserved.begin(), reserved.end(), combo) != reserved.end()) {
    return QStringLiteral("Reserved by the system");
  }
  for (const FixedShortcut& fixed : fixedShortcuts()) {
    if (fixed.combo == combo) return QStringLiteral("Used by ") + fixed.name;
  }
  for (const EditableShortcut other : kAllEditableShortcuts) {
    if (other == shortcut || cleared_.contains(rawValue(other))) continue;
    if (this->combo(other) != combo) continue;
    return QStringLiteral("Used by ") +
           (other == EditableShortcut::globalRecord
                ? QStringLiteral("Start or stop recording from any app")
                : title(other));
  }
  return std::nullopt;
}

std::optional<QString> ShortcutStore::set(const KeyCombo& combo, EditableShortcut shortcut) {
  if (std::optional<QString> refusal = problem(combo, shortcut)) return refusal;
  const std::string name(rawValue(shortcut));
  if (combo == defaultCombo(shortcut)) {
    overrides_.erase(name);
  } else {
    overrides_.insert_or_assign(name, combo);
  }
  emit overridesChanged();
  cleared_.erase(name);
  emit clearedChanged();
  save();
  return std::nullopt;
}

void ShortcutStore::reset(EditableShortcut shortcut) {
  const std::string name(rawValue(shortcut));
  overrides_.erase(name);
  emit overridesChanged();
  cleared_.erase(name);
  emit clearedChanged();
  save();
}

void ShortcutStore::clear(EditableShortcut shortcut) {
  if (shortcut != EditableShortcut::globalRecord) return;
  cleared_.insert(globalRecordName());
  emit clearedChanged();
  save();
}

void ShortcutStore::save() {
  if (overrides_.empty()) {
    defaults_.remove(kOverridesKey);
  } else {
    JsonValue object = JsonValue::object();
    for (const auto& [name, combo] : overrides_) object[name] = combo.toJson();
    try {
      defaults_.set(kOverridesKey, platform::DefaultsData{writeJson(object, JsonStyle::compact)});
    } catch (const JsonEncodingError&) {
      // Nothing in a combination can fail to encode; should it, the stored
      // value stays as it was.
    }
  }
  if (cleared_.empty()) {
    defaults_.remove(kClearedKey);
  } else {
    platform::DefaultsArray names;
    for (const std::string& name : cleared_) names.emplace_back(name);
    defaults_.set(kClearedKey, std::move(names));
  }
}

void ShortcutStore::load() {
  if (const std::optional<std::string> data = defaults_.data(kOverridesKey)) {
    try {
      const auto decoded = decodeJson<std::map<std::string, KeyCombo>>(*data);
      Overrides kept;
      for (const auto& [name, combo] : decoded) {
        if (editableShortcutFromRawValue(name)) kept.emplace(name, combo);
      }
      overrides_ = std::move(kept);
    } catch (const JsonDecodingError&) {
      // An unreadable value counts as no overrides; the next save replaces it.
    }
  }
  if (const std::optional<platform::DefaultsArray> names = defaults_.array(kClearedKey)) {
    const bool allTexts = std::all_of(names->begin(), names->end(), [](const auto& name) {
      return name.template getIf<std::string>() != nullptr;
    });
    if (allTexts) {
      for (const platform::DefaultsValue& name : *names) {
        if (*name.getIf<std::string>() == globalRecordName()) cleared_.insert(globalRecordName());
      }
    }
  }
}

}  // namespace brimlet
