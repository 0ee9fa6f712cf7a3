#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/editable_shortcut.h"
#include "ui/key_combo.h"

namespace brimlet {

namespace platform {
class UserDefaults;
}

// The user's changes to the shortcuts, kept in user defaults under
// "shortcutOverrides" (UTF-8 JSON of an object of combinations, by shortcut
// name) and "clearedShortcuts" (sorted names of the shortcuts switched off;
// only "globalRecord" can be). Main thread only.
//
// Assigning `overrides` or `cleared` notifies only on a change and saves
// nothing; `set`, `reset` and `clear` notify on every call and save at once.
// The store reads its defaults once, at construction, and never watches them.
class ShortcutStore : public QObject {
  Q_OBJECT

 public:
  using Overrides = std::map<std::string, KeyCombo, std::less<>>;
  using Cleared = std::set<std::string, std::less<>>;

  struct FixedShortcut {
    KeyCombo combo;
    QString name;
  };

  // Loads from `defaults`, which must outlive the store, and writes nothing
  // back: unreadable overrides load as none, unknown names are dropped.
  explicit ShortcutStore(platform::UserDefaults& defaults, QObject* parent = nullptr);

  // The process-wide store over the standard user defaults, made on first use.
  static ShortcutStore& shared();

  // The combinations the desktop keeps for itself, refused with "Reserved by
  // the system", and the application's own fixed shortcuts with the names
  // their refusal gives.
  static const std::vector<KeyCombo>& reservedCombos();
  static const std::vector<FixedShortcut>& fixedShortcuts();

  const Overrides& overrides() const { return overrides_; }
  void setOverrides(Overrides value);
  const Cleared& cleared() const { return cleared_; }
  void setCleared(Cleared value);

  // The override, else the default; a cleared shortcut still has one.
  KeyCombo combo(EditableShortcut shortcut) const;
  // None while the shortcut is cleared, else `combo`.
  std::optional<KeyCombo> activeCombo(EditableShortcut shortcut) const;
  bool isDefault(EditableShortcut shortcut) const;
  bool hasChanges() const;

  // Why `combo` cannot serve `shortcut`, or none when it can.
  std::optional<QString> problem(const KeyCombo& combo, EditableShortcut shortcut) const;

  // Gives the refusal and changes nothing, or takes the combination (no
  // entry for a default), switches the shortcut back on and saves.
  std::optional<QString> set(const KeyCombo& combo, EditableShortcut shortcut);
  // Back to the default and on, without validation; saves.
  void reset(EditableShortcut shortcut);
  // Switches `globalRecord` off and saves; does nothing for others.
  void clear(EditableShortcut shortcut);
  // Writes both keys; an empty map or set removes its key.
  void save();

 signals:
  void overridesChanged();
  void clearedChanged();

 private:
  void load();

  platform::UserDefaults& defaults_;
  Overrides overrides_;
  Cleared cleared_;
};

}  // namespace brimlet
