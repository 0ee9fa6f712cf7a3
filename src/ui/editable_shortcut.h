#pragma once

// The shortcuts the user can change: two that work anywhere in the
// application, ten editor keys and the system-wide hot key.

#include <QString>
#include <array>
#include <optional>
#include <string_view>

#include "ui/key_combo.h"

namespace brimlet {

// Stored by case name; declaration order is the order the conflict check
// walks.
enum class EditableShortcut {
  record,
  exportRecording,  // stored as "export"
  playPause,
  stepBack,
  stepForward,
  bigStepBack,
  bigStepForward,
  addBlock,
  splitBlock,
  deleteBlock,
  deselect,
  toggleInspector,
  globalRecord,
};

inline constexpr std::array<EditableShortcut, 13> kAllEditableShortcuts = {
    EditableShortcut::record,         EditableShortcut::exportRecording,
    EditableShortcut::playPause,      EditableShortcut::stepBack,
    EditableShortcut::stepForward,    EditableShortcut::bigStepBack,
    EditableShortcut::bigStepForward, EditableShortcut::addBlock,
    EditableShortcut::splitBlock,     EditableShortcut::deleteBlock,
    EditableShortcut::deselect,       EditableShortcut::toggleInspector,
    EditableShortcut::globalRecord,
};

// Every shortcut but `globalRecord`, in order: the in-application rows.
inline constexpr std::array<EditableShortcut, 12> kInAppEditableShortcuts = {
    EditableShortcut::record,         EditableShortcut::exportRecording,
    EditableShortcut::playPause,      EditableShortcut::stepBack,
    EditableShortcut::stepForward,    EditableShortcut::bigStepBack,
    EditableShortcut::bigStepForward, EditableShortcut::addBlock,
    EditableShortcut::splitBlock,     EditableShortcut::deleteBlock,
    EditableShortcut::deselect,       EditableShortcut::toggleInspector,
};

// The stored name ("record", "export", ...).
std::string_view rawValue(EditableShortcut shortcut);
std::optional<EditableShortcut> editableShortcutFromRawValue(std::string_view raw);

// "Start or stop recording", "Export", ...; `globalRecord` has the same
// title as `record`.
QString title(EditableShortcut shortcut);
KeyCombo defaultCombo(EditableShortcut shortcut);
// Only `record` and `export` must include command (Ctrl) or control (Super).
bool needsCommandOrControl(EditableShortcut shortcut);

}  // namespace brimlet
