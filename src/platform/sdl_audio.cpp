// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker through SDL audio: a square wave generated in the audio callback.
#include "platform/sdl_audio.h"

#include <SDL.h>

#include <atomic>

#include "platform/sdl_quiet.h"

namespace platform::sdl {

namespace {

constexpr std::int16_t kAmplitude = 6000;
// The device is closed after this much silence, when the tones of a message
// are over: an open device keeps SDL's audio thread (and its driver's) running.
constexpr std::uint64_t kRestAfterMs = 500;

SDL_AudioDeviceID device = 0;
int sample_rate = 48000;
std::atomic<int> tone_hz{0};
double phase = 0.0;  // position within one period, 0-1; touched by the callback only
bool running = false;
bool unavailable = false;  // the device could not be opened: tones stay silent
std::uint64_t silent_since_ms = 0;

void fill(void*, Uint8* stream, int len) {
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  const int count = len / static_cast<int>(sizeof(std::int16_t));
  const int hz = tone_hz.load(std::memory_order_relaxed);
  if (hz <= 0) {
    for (int i = 0; i < count; ++i) out[i] = 0;
    return;
  }
  const double step = static_cast<double>(hz) / sample_rate;
  for (int i = 0; i < count; ++i) {
    out[i] = phase < 0.5 ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
    phase += step;
    if (phase >= 1.0) phase -= 1.0;
  }
}

// Closes the device and its subsystem (nothing when it is not open).
void close_device() {
  running = false;
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device = 0;
}

}  // namespace

bool open_audio() {
  if (device != 0) return true;
  quiet_library_messages();  // a machine without a sound card makes alsa-lib complain
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = fill;
  SDL_AudioSpec have{};
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  sample_rate = have.freq;
  running = false;
  return true;
}

void close_audio() {
  unavailable = false;
  tone_hz = 0;
  close_device();
}

void set_tone(int hz) {
  tone_hz.store(hz > 0 ? hz : 0, std::memory_order_relaxed);
  // The device is opened at the first tone; a machine without one stays silent
  // and is not probed again.
  if (hz > 0 && device == 0 && !unavailable) unavailable = !open_audio();
  if (device == 0) return;
  if (hz > 0 && !running) {
    SDL_PauseAudioDevice(device, 0);
    running = true;
  }
  if (hz <= 0) silent_since_ms = SDL_GetTicks64();
}

void rest_audio(std::uint64_t now_ms) {
  if (device == 0 || tone_hz.load(std::memory_order_relaxed) > 0) return;
  if (now_ms - silent_since_ms < kRestAfterMs) return;
  close_device();
}

bool audio_open() { return device != 0; }

}  // namespace platform::sdl
