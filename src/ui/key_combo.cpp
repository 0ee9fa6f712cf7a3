#include "ui/key_combo.h"

#include <QKeyEvent>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <array>
#include <functional>
#include <utility>

#include "platform/keys/key_codes.h"
#include "platform/keys/keyboard_layout.h"

namespace brimlet {

template <>
struct EnumNames<KeyCombo::Key::Kind> {
  using Kind = KeyCombo::Key::Kind;
  static constexpr std::array<std::pair<Kind, std::string_view>, 11> items = {{
      {Kind::character, "character"},
      {Kind::deleteKey, "delete"},
      {Kind::forwardDelete, "forwardDelete"},
      {Kind::leftArrow, "leftArrow"},
      {Kind::rightArrow, "rightArrow"},
      {Kind::upArrow, "upArrow"},
      {Kind::downArrow, "downArrow"},
      {Kind::returnKey, "returnKey"},
      {Kind::tab, "tab"},
      {Kind::space, "space"},
      {Kind::escape, "escape"},
  }};
};

namespace {

using Kind = KeyCombo::Key::Kind;
using Modifiers = KeyCombo::Modifiers;

QString canonicalText(const std::string& text) {
  return QString::fromStdString(text).normalized(QString::NormalizationForm_C);
}

struct NamedKey {
  Kind kind;
  const char* display;
  Qt::Key qtKey;
};

// Names as printed on PC keyboards; the arrows keep their arrows.
constexpr std::array<NamedKey, 10> kNamedKeys = {{
    {Kind::deleteKey, "Backspace", Qt::Key_Backspace},
    {Kind::forwardDelete, "Delete", Qt::Key_Delete},
    {Kind::leftArrow, "\u2190", Qt::Key_Left},
    {Kind::rightArrow, "\u2192", Qt::Key_Right},
    {Kind::upArrow, "\u2191", Qt::Key_Up},
    {Kind::downArrow, "\u2193", Qt::Key_Down},
    {Kind::returnKey, "Enter", Qt::Key_Return},
    {Kind::tab, "Tab", Qt::Key_Tab},
    {Kind::space, "Space", Qt::Key_Space},
    {Kind::escape, "Esc", Qt::Key_Escape},
}};

const NamedKey* namedKey(Kind kind) {
  for (const NamedKey& named : kNamedKeys) {
    if (named.kind == kind) return &named;
  }
  return nullptr;
}

// Stored virtual key codes of the keys that are read by position, not by
// the character they type.
std::optional<Kind> namedKeyOfMacCode(int macKeyCode) {
  switch (macKeyCode) {
    case 36:  // Return
    case 76:  // keypad Enter
      return Kind::returnKey;
    case 48:
      return Kind::tab;
    case 49:
      return Kind::space;
    case 51:
      return Kind::deleteKey;
    case 53:
      return Kind::escape;
    case 117:
      return Kind::forwardDelete;
    case 123:
      return Kind::leftArrow;
    case 124:
      return Kind::rightArrow;
    case 125:
      return Kind::downArrow;
    case 126:
      return Kind::upArrow;
    default:
      return std::nullopt;
  }
}

std::optional<Kind> namedKeyOfQtKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Kind::returnKey;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return Kind::tab;
    case Qt::Key_Space:
      return Kind::space;
    case Qt::Key_Backspace:
      return Kind::deleteKey;
    case Qt::Key_Escape:
      return Kind::escape;
    case Qt::Key_Delete:
      return Kind::forwardDelete;
    case Qt::Key_Left:
      return Kind::leftArrow;
    case Qt::Key_Right:
      return Kind::rightArrow;
    case Qt::Key_Down:
      return Kind::downArrow;
    case Qt::Key_Up:
      return Kind::upArrow;
    default:
      return std::nullopt;
  }
}

// The lower-cased text when it is one character that is not a control
// character.
std::optional<std::string> singleCharacter(const QString& typed) {
  const QString lower = typed.toLower();
  if (lower.isEmpty()) return std::nullopt;
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, lower);
  if (graphemes.toNextBoundary() != lower.size()) return std::nullopt;
  const char32_t first = lower.toUcs4().front();
  const QChar::Category category = QChar::category(first);
  if (category == QChar::Other_Control || category == QChar::Other_Format) return std::nullopt;
  return lower.toStdString();
}

Modifiers modifiersOf(const platform::ModifierKeys& keys) {
  Modifiers modifiers;
  if (keys.control) modifiers.rawValue |= Modifiers::command;
  if (keys.shift) modifiers.rawValue |= Modifiers::shift;
  if (keys.alt) modifiers.rawValue |= Modifiers::option;
  if (keys.super) modifiers.rawValue |= Modifiers::control;
  return modifiers;
}

platform::ModifierKeys modifierKeysOf(Qt::KeyboardModifiers qt) {
  platform::ModifierKeys keys;
  keys.shift = qt.testFlag(Qt::ShiftModifier);
  keys.control = qt.testFlag(Qt::ControlModifier);
  keys.alt = qt.testFlag(Qt::AltModifier);
  keys.super = qt.testFlag(Qt::MetaModifier);
  return keys;
}

}  // namespace

bool KeyCombo::Key::operator==(const Key& other) const {
  if (kind != other.kind) return false;
  if (kind != Kind::character || text == other.text) return true;
  return canonicalText(text) == canonicalText(other.text);
}

QString KeyCombo::Key::displayText() const {
  if (kind == Kind::character) return QString::fromStdString(text).toUpper();
  return QString::fromUtf8(namedKey(kind)->display);
}

JsonValue KeyCombo::Key::toJson() const {
  JsonValue payload = JsonValue::object();
  if (kind == Kind::character) payload["_0"] = text;
  JsonValue out = JsonValue::object();
  out[std::string(enumName(kind))] = std::move(payload);
  return out;
}

KeyCombo::Key KeyCombo::Key::fromJson(const Decoder& decoder) {
  std::optional<std::pair<Kind, Decoder>> found;
  for (const auto& [name, member] : decoder.members()) {
    const std::optional<Kind> kind = enumFromName<Kind>(name);
    if (!kind) continue;
    if (found) decoder.fail("expected exactly one key case but found two");
    found.emplace(*kind, member);
  }
  if (!found) decoder.fail("expected exactly one key case but found none");
  const auto& [kind, payload] = *found;
  if (kind == Kind::character) return character(payload.required<std::string>("_0"));
  payload.expectObject();
  return named(kind);
}

QString KeyCombo::displayText() const {
  QStringList parts;
  if (modifiers.contains(Modifiers::command)) parts << QStringLiteral("Ctrl");
  if (modifiers.contains(Modifiers::option)) parts << QStringLiteral("Alt");
  if (modifiers.contains(Modifiers::shift)) parts << QStringLiteral("Shift");
  if (modifiers.contains(Modifiers::control)) parts << QStringLiteral("Super");
  parts << key.displayText();
  return parts.join(QLatin1Char('+'));
}

Qt::KeyboardModifiers KeyCombo::eventModifiers() const {
  Qt::KeyboardModifiers out;
  if (modifiers.contains(Modifiers::command)) out |= Qt::ControlModifier;
  if (modifiers.contains(Modifiers::option)) out |= Qt::AltModifier;
  if (modifiers.contains(Modifiers::shift)) out |= Qt::ShiftModifier;
  if (modifiers.contains(Modifiers::control)) out |= Qt::MetaModifier;
  return out;
}

QKeySequence KeyCombo::keySequence() const {
  Qt::Key qtKey = Qt::Key_unknown;
  if (key.kind == Kind::character) {
    const QList<uint> characters = QString::fromStdString(key.text).toUcs4();
    if (characters.size() != 1) return {};
    // Qt names a character key by its upper-case form.
    qtKey = static_cast<Qt::Key>(QChar::toUpper(characters.front()));
  } else {
    qtKey = namedKey(key.kind)->qtKey;
  }
  return QKeySequence(QKeyCombination(eventModifiers(), qtKey));
}

JsonValue KeyCombo::toJson() const {
  JsonValue out = JsonValue::object();
  out["key"] = key.toJson();
  out["modifiers"] = modifiers.rawValue;
  return out;
}

KeyCombo KeyCombo::fromJson(const Decoder& decoder) {
  KeyCombo combo;
  combo.key = decoder.required<Key>("key");
  combo.modifiers.rawValue = decoder.required<std::int64_t>("modifiers");
  return combo;
}

std::optional<KeyCombo> KeyCombo::fromEvent(int macKeyCode, const platform::ModifierKeys& modifiers,
                                            const platform::KeyboardLayout& layout) {
  if (const std::optional<Kind> named = namedKeyOfMacCode(macKeyCode)) {
    return KeyCombo{Key::named(*named), modifiersOf(modifiers)};
  }
  const std::optional<std::string> typed = layout.text(macKeyCode, false);
  if (!typed) return std::nullopt;
  std::optional<std::string> character = singleCharacter(QString::fromStdString(*typed));
  if (!character) return std::nullopt;
  return KeyCombo{Key::character(std::move(*character)), modifiersOf(modifiers)};
}

std::optional<KeyCombo> KeyCombo::fromEvent(const QKeyEvent& event,
                                            const platform::KeyboardLayout& layout) {
  const platform::ModifierKeys modifiers = modifierKeysOf(event.modifiers());
  if (event.nativeScanCode() != 0) {
    const std::optional<int> macKeyCode =
        platform::macKeyCodeFromXKeycode(static_cast<int>(event.nativeScanCode()));
    if (!macKeyCode) return std::nullopt;
    return fromEvent(*macKeyCode, modifiers, layout);
  }
  if (const std::optional<Kind> named = namedKeyOfQtKey(event.key())) {
    return KeyCombo{Key::named(*named), modifiersOf(modifiers)};
  }
  // Qt keys below this value are the upper-case characters they type.
  if (event.key() <= 0 || event.key() >= 0x01000000) return std::nullopt;
  std::optional<std::string> character =
      singleCharacter(QString::fromUcs4(std::array{static_cast<char32_t>(event.key())}.data(), 1));
  if (!character) return std::nullopt;
  return KeyCombo{Key::character(std::move(*character)), modifiersOf(modifiers)};
}

}  // namespace brimlet

std::size_t std::hash<brimlet::KeyCombo>::operator()(
    const brimlet::KeyCombo& combo) const noexcept {
  std::size_t seed = std::hash<int>()(static_cast<int>(combo.key.kind));
  if (combo.key.kind == brimlet::KeyCombo::Key::Kind::character) {
    const QString canonical =
        QString::fromStdString(combo.key.text).normalized(QString::NormalizationForm_C);
    seed = seed * 31 + qHash(canonical);
  }
  return seed * 31 + std::hash<std::int64_t>()(combo.modifiers.rawValue);
}
