// SPDX-License-Identifier: GPL-2.0-or-later
// The headless backend: the surface in memory, keys from a script, a virtual clock, recorded sounds.
//
// When a script item is delivered: whenever the program asks for a key
// (key_waiting or read_key) and the key queue is empty, the script runs up to
// and including its next key: the shots before that key are taken (so a shot
// shows the screen as the program left it when it started waiting) and the key
// is queued. When the program asks for a key and the script is exhausted, the
// shot "final" is taken and the run ends with ProgramExit{3}.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/result.h"
#include "platform/surface.h"

namespace platform::headless {

struct Options {
  std::string keys;       // the key script (headless_script.h)
  std::string shots_dir;  // where NAME.png and NAME.txt go; empty: shots are only recorded
  // When the script is exhausted, a key_waiting() ends the run as read_key()
  // does. Off, key_waiting() then simply reports that no key is waiting.
  bool end_at_script_end = true;
};

struct SoundEvent {
  std::int64_t at_ms;  // virtual time of the call
  int hz;              // the tone switched on; 0 for tone off
  friend bool operator==(const SoundEvent&, const SoundEvent&) = default;
};

struct DelayRecord {
  std::int64_t at_ms;  // virtual time when the delay began
  int ms;
  friend bool operator==(const DelayRecord&, const DelayRecord&) = default;
};

struct ShotRecord {
  std::string name;
  Surface screen;  // the screen as it was when the shot was taken
};

// Parses the script and makes a fresh headless backend current (records
// cleared, virtual clock at 0). Nothing, or why the script was refused.
Outcome start(const Options& options);

// Appends to the file at path, from now until reset(), one line per guide-line
// message drawn ("msg COLOUR TEXT"), per tone when it ends ("tone HZ MS") and per
// pause of the program outside a tone ("pause MS"), in the order they happen.
// Nothing, or why the file cannot be written.
Outcome open_log(const std::string& path);

// A headless backend over the current headless state (after reset(): no
// script, nothing written): the stand-in before a display is opened.
std::unique_ptr<Backend> make_idle_backend();

// Clears the script, the records and the virtual clock.
void reset();

const std::vector<SoundEvent>& sound_events();
const std::vector<DelayRecord>& delays();
const std::vector<ShotRecord>& shots();
std::int64_t now_ms();
// Script items not yet delivered.
std::size_t script_left();

}  // namespace platform::headless
