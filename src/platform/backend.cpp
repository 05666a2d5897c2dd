// SPDX-License-Identifier: GPL-2.0-or-later
// The current backend and the hook through which the SDL backend is made.
#include "platform/backend.h"

#include "platform/headless_backend.h"

namespace platform {

namespace {

std::unique_ptr<Backend> current;
BackendFactory sdl_maker = nullptr;

}  // namespace

Backend& backend() {
  if (!current) current = headless::make_idle_backend();
  return *current;
}

void set_backend(std::unique_ptr<Backend> b) { current = std::move(b); }

void note_message(int colour, std::string_view text) { backend().message(colour, text); }

void note_files_changed() { backend().files_changed(); }

void reset_backend() {
  current.reset();
  current = headless::make_idle_backend();
}

void set_sdl_factory(BackendFactory factory) { sdl_maker = factory; }

BackendFactory sdl_factory() { return sdl_maker; }

}  // namespace platform
