// SPDX-License-Identifier: GPL-2.0-or-later
// Mapping SDL keyboard and text-input events to BIOS key presses.
#include "platform/sdl_keys.h"

namespace platform::sdl {

namespace {

bool is_enter(SDL_Keycode sym) { return sym == SDLK_RETURN || sym == SDLK_KP_ENTER; }

std::vector<KeyPress> keys_for_keydown(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const Uint16 mod = key.keysym.mod;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool num_lock = (mod & KMOD_NUM) != 0;
  if (is_enter(sym)) return {kKeyEnter};
  switch (sym) {
    case SDLK_BACKSPACE:
      return {kKeyBackspace};
    case SDLK_ESCAPE:
      return {kKeyEsc};
    case SDLK_TAB:
      return {kKeyTab};
    case SDLK_UP:
      return {kKeyUp};
    case SDLK_DOWN:
      return {kKeyDown};
    case SDLK_LEFT:
      return {kKeyLeft};
    case SDLK_RIGHT:
      return {kKeyRight};
    default:
      break;
  }
  // The keypad's cursor keys, as the BIOS reports them with Num Lock off.
  if (!num_lock) {
    switch (sym) {
      case SDLK_KP_8:
        return {kKeyUp};
      case SDLK_KP_2:
        return {kKeyDown};
      case SDLK_KP_4:
        return {kKeyLeft};
      case SDLK_KP_6:
        return {kKeyRight};
      default:
        break;
    }
  }
  if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z)
    return {KeyPress{static_cast<std::uint8_t>(sym - SDLK_a + 1), 0, 0}};
  return {};
}

std::vector<KeyPress> keys_for_text_input(const SDL_TextInputEvent& input) {
  auto keys = keys_for_text(input.text);
  if (!keys) return {};
  // Some hosts also send the bare letter of Ctrl+letter as text; the key event
  // has already delivered it as a control code. (AltGr, i.e. Ctrl+Alt, types text.)
  const SDL_Keymod mod = SDL_GetModState();
  if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && keys->size() == 1) {
    const std::uint8_t ch = keys->front().ch;
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return {};
  }
  return *keys;
}

}  // namespace

bool is_fullscreen_toggle(const SDL_Event& event) {
  return event.type == SDL_KEYDOWN && is_enter(event.key.keysym.sym) && (event.key.keysym.mod & KMOD_ALT) != 0;
}

std::vector<KeyPress> keys_for_event(const SDL_Event& event) {
  if (event.type == SDL_KEYDOWN && !is_fullscreen_toggle(event)) return keys_for_keydown(event.key);
  if (event.type == SDL_TEXTINPUT) return keys_for_text_input(event.text);
  return {};
}

}  // namespace platform::sdl
