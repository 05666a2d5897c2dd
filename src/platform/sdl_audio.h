// The speaker through SDL audio: a square-wave tone on and off.
#pragma once
#include <cstdint>

namespace platform::sdl {

// Opens the audio device; false when there is none (the tone is then silent).
bool open_audio();
void close_audio();
// Switches the tone on at hz, or off with 0.
void set_tone(int hz);
// Lets the device rest after a while of silence; called while the program waits.
void rest_audio(std::uint64_t now_ms);

}  // namespace platform::sdl
