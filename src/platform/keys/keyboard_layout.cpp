#include "platform/keys/keyboard_layout.h"

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <utility>

#include "platform/keys/key_codes.h"

namespace brimlet::platform {
namespace {

struct ContextDeleter {
  void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
using ContextHandle = std::unique_ptr<xkb_context, ContextDeleter>;

struct StateDeleter {
  void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
using StateHandle = std::unique_ptr<xkb_state, StateDeleter>;

struct ConnectionDeleter {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using ConnectionHandle = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

ContextHandle newContext() { return ContextHandle(xkb_context_new(XKB_CONTEXT_NO_FLAGS)); }

// The spacing forms of the dead keys, which type nothing by themselves.
constexpr std::array<std::pair<xkb_keysym_t, const char*>, 16> kDeadKeySpacing = {{
    {XKB_KEY_dead_grave, "`"},
    {XKB_KEY_dead_acute, "\u00B4"},
    {XKB_KEY_dead_circumflex, "^"},
    {XKB_KEY_dead_tilde, "~"},
    {XKB_KEY_dead_macron, "\u00AF"},
    {XKB_KEY_dead_breve, "\u02D8"},
    {XKB_KEY_dead_abovedot, "\u02D9"},
    {XKB_KEY_dead_diaeresis, "\u00A8"},
    {XKB_KEY_dead_abovering, "\u02DA"},
    {XKB_KEY_dead_doubleacute, "\u02DD"},
    {XKB_KEY_dead_caron, "\u02C7"},
    {XKB_KEY_dead_cedilla, "\u00B8"},
    {XKB_KEY_dead_ogonek, "\u02DB"},
    {XKB_KEY_dead_iota, "\u037A"},
    {XKB_KEY_dead_voiced_sound, "\u309B"},
    {XKB_KEY_dead_semivoiced_sound, "\u309C"},
}};

std::optional<std::string> deadKeySpacing(xkb_keysym_t keysym) {
  for (const auto& [dead, spacing] : kDeadKeySpacing) {
    if (dead == keysym) return std::string(spacing);
  }
  return std::nullopt;
}

}  // namespace

void KeyboardLayout::KeymapDeleter::operator()(xkb_keymap* keymap) const {
  xkb_keymap_unref(keymap);
}

KeyboardLayout::KeyboardLayout(xkb_keymap* keymap, unsigned group)
    : keymap_(keymap), group_(group) {}

KeyboardLayout::~KeyboardLayout() = default;

std::unique_ptr<KeyboardLayout> KeyboardLayout::current() {
  ConnectionHandle connection(xcb_connect(nullptr, nullptr));
  if (!connection || xcb_connection_has_error(connection.get())) return nullptr;
  if (!xkb_x11_setup_xkb_extension(
          connection.get(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
          XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
    return nullptr;
  }
  const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection.get());
  if (device < 0) return nullptr;
  const ContextHandle context = newContext();
  if (!context) return nullptr;
  xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context.get(), connection.get(), device,
                                                      XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap == nullptr) return nullptr;
  std::unique_ptr<KeyboardLayout> layout(new KeyboardLayout(keymap, 0));
  const StateHandle state(xkb_x11_state_new_from_device(keymap, connection.get(), device));
  if (state) layout->group_ = xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_EFFECTIVE);
  return layout;
}

std::unique_ptr<KeyboardLayout> KeyboardLayout::fromNames(const std::string& layout,
                                                          const std::string& variant) {
  const ContextHandle context = newContext();
  if (!context) return nullptr;
  const xkb_rule_names names{
      .rules = "evdev",
      .model = "pc105",
      .layout = layout.c_str(),
      .variant = variant.empty() ? nullptr : variant.c_str(),
      .options = nullptr,
  };
  xkb_keymap* keymap =
      xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap == nullptr) return nullptr;
  return std::unique_ptr<KeyboardLayout>(new KeyboardLayout(keymap, 0));
}

std::optional<std::string> KeyboardLayout::text(int macKeyCode, bool shift) const {
  const std::optional<int> keycode = xKeycodeFromMacKeyCode(macKeyCode);
  if (!keycode) return std::nullopt;
  const auto key = static_cast<xkb_keycode_t>(*keycode);
  if (xkb_keymap_num_layouts_for_key(keymap_.get(), key) == 0) return std::nullopt;

  const StateHandle state(xkb_state_new(keymap_.get()));
  if (!state) return std::nullopt;
  xkb_mod_mask_t depressed = 0;
  xkb_mod_mask_t locked = 0;
  const xkb_mod_index_t shiftIndex = xkb_keymap_mod_get_index(keymap_.get(), XKB_MOD_NAME_SHIFT);
  const xkb_mod_index_t numIndex = xkb_keymap_mod_get_index(keymap_.get(), XKB_MOD_NAME_NUM);
  if (shift && shiftIndex != XKB_MOD_INVALID) depressed |= xkb_mod_mask_t{1} << shiftIndex;
  if (numIndex != XKB_MOD_INVALID) locked |= xkb_mod_mask_t{1} << numIndex;
  xkb_state_update_mask(state.get(), depressed, 0, locked, 0, 0, group_);

  std::array<char, 64> buffer{};
  const int length = xkb_state_key_get_utf8(state.get(), key, buffer.data(), buffer.size());
  if (length > 0 && static_cast<std::size_t>(length) < buffer.size()) {
    return std::string(buffer.data(), static_cast<std::size_t>(length));
  }
  return deadKeySpacing(xkb_state_key_get_one_sym(state.get(), key));
}

}  // namespace brimlet::platform
