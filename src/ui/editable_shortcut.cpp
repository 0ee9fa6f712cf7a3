#include "ui/editable_shortcut.h"

namespace brimlet {
namespace {

using Kind = KeyCombo::Key::Kind;
using Modifiers = KeyCombo::Modifiers;

struct ShortcutInfo {
  EditableShortcut shortcut;
  std::string_view rawValue;
  const char* title;
  Kind key;
  const char* character;  // for Kind::character
  std::int64_t modifiers;
};

constexpr std::array<ShortcutInfo, 13> kShortcuts = {{
    {EditableShortcut::record, "record", "Start or stop recording", Kind::character, "r",
     Modifiers::command},
    {EditableShortcut::exportRecording, "export", "Export", Kind::character, "e",
     Modifiers::command},
    {EditableShortcut::playPause, "playPause", "Play or pause", Kind::space, "", 0},
    {EditableShortcut::stepBack, "stepBack", "Step back", Kind::leftArrow, "", 0},
    {EditableShortcut::stepForward, "stepForward", "Step forward", Kind::rightArrow, "", 0},
    {EditableShortcut::bigStepBack, "bigStepBack", "Big step back", Kind::leftArrow, "",
     Modifiers::shift},
    {EditableShortcut::bigStepForward, "bigStepForward", "Big step forward", Kind::rightArrow, "",
     Modifiers::shift},
    {EditableShortcut::addBlock, "addBlock", "Add a block in the selected lane", Kind::character,
     "a", 0},
    {EditableShortcut::splitBlock, "splitBlock", "Split the block under the playhead",
     Kind::character, "s", 0},
    {EditableShortcut::deleteBlock, "deleteBlock", "Remove the selected block", Kind::deleteKey, "",
     0},
    {EditableShortcut::deselect, "deselect", "Deselect", Kind::escape, "", 0},
    {EditableShortcut::toggleInspector, "toggleInspector", "Show or hide the inspector",
     Kind::character, "0", Modifiers::option | Modifiers::command},
    {EditableShortcut::globalRecord, "globalRecord", "Start or stop recording", Kind::character,
     "r", Modifiers::option | Modifiers::shift | Modifiers::command},
}};

const ShortcutInfo& info(EditableShortcut shortcut) {
  return kShortcuts[static_cast<std::size_t>(shortcut)];
}

}  // namespace

std::string_view rawValue(EditableShortcut shortcut) { return info(shortcut).rawValue; }

std::optional<EditableShortcut> editableShortcutFromRawValue(std::string_view raw) {
  for (const ShortcutInfo& item : kShortcuts) {
    if (item.rawValue == raw) return item.shortcut;
  }
  return std::nullopt;
}

QString title(EditableShortcut shortcut) { return QString::fromUtf8(info(shortcut).title); }

KeyCombo defaultCombo(EditableShortcut shortcut) {
  const ShortcutInfo& item = info(shortcut);
  const KeyCombo::Key key = item.key == Kind::character ? KeyCombo::Key::character(item.character)
                                                        : KeyCombo::Key::named(item.key);
  return KeyCombo{key, Modifiers{item.modifiers}};
}

bool needsCommandOrControl(EditableShortcut shortcut) {
  return shortcut == EditableShortcut::record || shortcut == EditableShortcut::exportRecording;
}

}  // namespace brimlet
