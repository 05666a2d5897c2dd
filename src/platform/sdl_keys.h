// SPDX-License-Identifier: GPL-2.0-or-later
// SDL keyboard and text-input events as BIOS key presses.
#pragma once
#include <SDL.h>

#include <vector>

#include "platform/keyboard.h"

namespace platform::sdl {

// True for the key that toggles full screen (Alt+Enter); it is not a key press.
bool is_fullscreen_toggle(const SDL_Event& event);

// The key presses an event yields: characters from text input (UTF-8, IME
// included), Enter, Backspace, Esc, Tab, the cursor keys and Ctrl+letter
// from key events. Nothing for other events and other keys.
std::vector<KeyPress> keys_for_event(const SDL_Event& event);

}  // namespace platform::sdl
