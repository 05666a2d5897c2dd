// SPDX-License-Identifier: GPL-2.0-or-later
// The headless key script: the keys to type and the shots to take, parsed from its text.
//
// Characters are typed as they stand (UTF-8). Braces name other keys:
//   {Enter} {Esc} {BS} {Up} {Down} {Left} {Right} {Tab}, {Ctrl+A} ... {Ctrl+Z},
//   {{ types a "{", and {Shot NAME} takes a shot named NAME.
//   {Click X,Y} clicks the mouse at pixel (X, Y) of the screen (0-639, 0-479),
//   and {Close} closes the window.
// Line breaks (LF, CR) are not keys and are skipped, so a script may be laid
// out over lines; Enter is always written {Enter}.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace platform::headless {

struct ScriptItem {
  KeyPress key;                // the key to type, when the item is nothing else
  std::string shot;            // the name of a shot to take; empty for a key
  std::optional<Click> click;  // a mouse click
  bool close = false;          // the window is closed

  friend bool operator==(const ScriptItem&, const ScriptItem&) = default;
};

struct Script {
  std::vector<ScriptItem> items;
  std::string error;  // "" when the whole text was understood
};

Script parse_script(std::string_view text);

}  // namespace platform::headless
