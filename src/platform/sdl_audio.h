// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker through SDL audio: a square-wave tone on and off.
#pragma once
#include <cstdint>

namespace platform::sdl {

// Opens the audio device; false when there is none (the tone is then silent).
// set_tone() opens it at the first tone.
bool open_audio();
// Closes the device and forgets that it was missing.
void close_audio();
// Switches the tone on at hz, or off with 0.
void set_tone(int hz);
// Closes the device after a while of silence (the tones of a message are
// over); called while the program waits.
void rest_audio(std::uint64_t now_ms);
// True while the device is open.
bool audio_open();

}  // namespace platform::sdl
